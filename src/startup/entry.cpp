/*
 * Carries one start from settings to exit status, stopping at the first step that fails. The trace
 * file is opened before the launch is chosen, so an unwritable path ends with 2 even for a text
 * that chooses nothing. The backend comes last, and the trace, when asked for, is wrapped around
 * it, so runProgram is handed a single platform either way.
 */
#include "startup/entry.h"

#include <cstdio>

#include "platform/trace.h"
#include "startup/dispatch.h"
#include "startup/hosting.h"
#include "startup/program.h"
#include "startup/quoting.h"

namespace gribolin {

int runEntry(const Entry& entry) {
  const EnvironmentResult env = readEnvironment(entry.environment);
  if (!env.error.empty()) {
    entry.tellUser(env.error);
    return 2;
  }
  const RunOptions& options = env.options;
  const std::string traceName = "GRIBOLIN_TRACE=" + quotedValue(options.tracePath);
  std::FILE* traceFile = nullptr;
  if (!options.tracePath.empty()) {
    std::string reason;
    traceFile = TracePlatform::openTraceFile(options.tracePath, &reason);
    if (traceFile == nullptr) {
      entry.tellUser("gribolin: " + traceName + " cannot be written: " + reason + ".");
      return 2;
    }
  }
  const Launch launch = entry.hostTextsCount
                            ? chooseLaunch(entry.argumentText, entry.environment("XSCREENSAVER_WINDOW"))
                            : plainLaunch(entry.argumentText);
  // A bad window id, or a text that chooses no mode (the preview and
  // password requests among them), opens nothing, not even a connection to
  // the display.
  if (!launch.error.empty() || launch.mode == Mode::Nothing) {
    // No TracePlatform has taken the file yet, so the early returns from here on close it
    // themselves.
    if (traceFile != nullptr) std::fclose(traceFile);
    if (launch.error.empty()) return 0;
    entry.tellUser(launch.error);
    return 2;
  }

  const std::unique_ptr<Platform> backend = entry.makePlatform(options);
  if (backend == nullptr) {
    if (traceFile != nullptr) std::fclose(traceFile);
    return 2;
  }
  // Declared after backend and so destroyed before it: the trace is built on the backend it wraps.
  std::unique_ptr<TracePlatform> trace;
  Platform* platform = backend.get();
  if (traceFile != nullptr) {
    trace = std::make_unique<TracePlatform>(*backend, traceFile);
    trace->onIncomplete([&entry, traceName](const std::string& reason) {
      entry.tellUser("gribolin: " + traceName + " was not written in full: " + reason + ".");
    });
    platform = trace.get();
  }
  const int status = runProgram(*platform, options, launch);
  return trace != nullptr ? trace->endStatus(status) : status;
}

}  // namespace gribolin
