// The program: the start-up routine, and the table that sends each event to
// the unit that handles it.
#pragma once

#include <string>

#include "platform/platform.h"
#include "run/options.h"
#include "run/shared_state.h"
#include "run/shutdown.h"
#include "scene/saver_window.h"
#include "settings/settings_dialog.h"
#include "startup/environment.h"
#include "startup/hosting.h"
#include "startup/input_watch.h"

namespace gribolin {

class Program final : public EventSink {
 public:
  Program(Platform& platform, const RunOptions& options);
  ~Program() override;

  // Chooses the course from the argument text alone (plainLaunch).  Run mode
  // never returns; configure mode returns with the dialog shown; anything
  // else returns at once.
  void start(const std::string& argumentText);

  // Takes the course chosen by chooseLaunch or plainLaunch.  Hosted mode runs
  // like run mode but changes nothing in the system.  A launch with an
  // error, or a host window that the platform cannot use, is refused: the
  // message goes to standard error and the program ends with status 2.
  void start(const Launch& launch);

  bool handles(Obj obj, EventName name) const override;
  void handle(const Event& event) override;

  SharedState shared;
  Shutdown shutdown;
  InputWatch inputWatch;
  SaverWindow saverWindow;
  SettingsDialog settingsDialog;

 private:
  [[noreturn]] void refuse(const std::string& message);
  Platform& platform_;
};

// Everything main does once the platform exists: the start-up routine, then
// the platform's event loop until no window is left.  Returns the exit status.
int runProgram(Platform& platform, const RunOptions& options, const std::string& argumentText);
int runProgram(Platform& platform, const RunOptions& options, const Launch& launch);

}  // namespace gribolin
