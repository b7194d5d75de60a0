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

// Where the settings file lives on a desktop that follows the XDG rules:
// in $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or not an
// absolute path (such a value is to be ignored).  Empty strings stand for
// unset variables.
std::string xdgSettingsPath(const std::string& xdgConfigHome, const std::string& home);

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
