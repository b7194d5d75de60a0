// The one start-up of both programs: the environment settings, the trace
// file, the course the argument text chooses, the backend, the trace around
// it, and the run.  Each main only gathers what its system gives (the
// argument text, how to read the environment, how to build the backend and
// how to tell the user) and returns what this returns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "run/options.h"
#include "startup/environment.h"

namespace gribolin {

struct Entry {
  // What follows the program's name, as the start-up routine reads it.
  std::string argumentText;
  EnvironmentLookup environment;
  // On Linux the screen-saver hosts' texts and XSCREENSAVER_WINDOW count
  // (chooseLaunch); elsewhere the usual dispatch alone (plainLaunch).
  bool hostTextsCount = false;
  // Builds the backend from the settings.  Called only once a window is to
  // open: a bad setting, or a text that chooses nothing, builds none.  Null
  // where the backend cannot start (no display, say), once it has told the
  // user why: the program then ends with status 2.
  std::function<std::unique_ptr<Platform>(const RunOptions& options)> makePlatform;
  // One message for the user, one line with no line ending.
  std::function<void(const std::string& message)> tellUser;
};

// Runs the program and returns its exit status: 2 for a bad setting, an
// unwritable trace or a refused window id, nothing started; 0 for a text
// that chooses nothing.  Run mode ends the process inside; configure mode
// returns when the dialog is gone.
int runEntry(const Entry& entry);

}  // namespace gribolin
