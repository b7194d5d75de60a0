// The settings dialog Form2: one value, chosen with a scroll bar, written to
// the settings file by the Ok button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "run/shared_state.h"

namespace gribolin {

const FormDesign& form2Design();

// A number as the settings file holds it: the sign's place (a blank, or "-"),
// the digits, a blank.  The line ending is the file's.
std::string settingsLine(std::int16_t value);

class SettingsDialog {
 public:
  SettingsDialog(Platform& platform, SharedState& shared) : platform_(platform), shared_(shared) {}

  static bool handles(Obj obj, EventName name);
  void handle(const Event& event);

  void Load();    // Form2: centre it, set the bar's range, show maxLinee
  void Change();  // barra: the label follows the value
  void Click();   // command1: store, write the file, close the dialog

 private:
  Platform& platform_;
  SharedState& shared_;
};

}  // namespace gribolin
