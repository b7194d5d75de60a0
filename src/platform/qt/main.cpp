// The Linux program: reads the environment settings, builds the platform
// (traced when asked) and hands over to the start-up routine.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/qt/display_check.h"
#include "platform/qt/qt_platform.h"
#include "platform/trace.h"
#include "startup/dispatch.h"
#include "startup/environment.h"
#include "startup/hosting.h"
#include "startup/program.h"

int main(int argc, char** argv) {
  using namespace gribolin;
  // The argument text is taken before the toolkit removes options it knows.
  const std::string argumentText = joinArguments(argc, argv);
  const EnvironmentResult env = readEnvironment(processEnvironment());
  if (!env.error.empty()) {
    std::fprintf(stderr, "%s\n", env.error.c_str());
    return 2;
  }
  std::FILE* traceFile = nullptr;
  if (!env.options.tracePath.empty()) {
    std::string reason;
    traceFile = TracePlatform::openTraceFile(env.options.tracePath, &reason);
    if (traceFile == nullptr) {
      std::fprintf(stderr, "gribolin: GRIBOLIN_TRACE=\"%s\" cannot be written: %s.\n", env.options.tracePath.c_str(),
                   reason.c_str());
      return 2;
    }
  }
  // Linux has screen-saver hosts, so their texts and XSCREENSAVER_WINDOW count.
  const Launch launch = chooseLaunch(argumentText, processEnvironment()("XSCREENSAVER_WINDOW"));
  // A bad window id, or a text that chooses no mode, opens nothing, not even
  // a connection to the display.
  if (!launch.error.empty() || launch.mode == Mode::Nothing) {
    if (traceFile != nullptr) std::fclose(traceFile);
    if (launch.error.empty()) return 0;
    std::fprintf(stderr, "%s\n", launch.error.c_str());
    return 2;
  }

  // Kept while the program runs: see display_check.h.
  const DisplayCheck display = checkDisplay(stderr);
  if (!display.usable()) return 2;
  QtPlatform qt(argc, argv);
  std::unique_ptr<TracePlatform> trace;
  Platform* platform = &qt;
  if (traceFile != nullptr) {
    trace = std::make_unique<TracePlatform>(qt, traceFile);
    platform = trace.get();
  }
  return runProgram(*platform, env.options, launch);
}
