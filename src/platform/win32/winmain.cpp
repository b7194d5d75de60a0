// The Windows program, gribolin.scr: reads the environment settings, builds
// the platform (traced when asked) and hands over to the start-up routine,
// as the Linux program does.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/trace.h"
#include "platform/win32/command_line.h"
#include "platform/win32/win32_messages.h"
#include "platform/win32/win32_platform.h"
#include "startup/dispatch.h"
#include "startup/environment.h"
#include "startup/program.h"

#include "platform/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace gribolin;
  // The whole command line, not WinMain's copy of it: the argument text is
  // what follows the program's name, exactly as the caller wrote it.
  const std::string argumentText = argumentTextOf(::GetCommandLineA());
  const EnvironmentResult env = readEnvironment(processEnvironment());
  if (!env.error.empty()) {
    tellUser(env.error);
    return 2;
  }
  std::FILE* traceFile = nullptr;
  if (!env.options.tracePath.empty()) {
    std::string reason;
    traceFile = TracePlatform::openTraceFile(env.options.tracePath, &reason);
    if (traceFile == nullptr) {
      tellUser("gribolin: GRIBOLIN_TRACE=\"" + env.options.tracePath + "\" cannot be written: " + reason + ".");
      return 2;
    }
  }
  // A text that chooses no mode (the preview and password requests among
  // them) opens nothing at all.
  if (chooseMode(argumentText) == Mode::Nothing) {
    if (traceFile != nullptr) std::fclose(traceFile);
    return 0;
  }

  Win32Platform win32;
  std::unique_ptr<TracePlatform> trace;
  Platform* platform = &win32;
  if (traceFile != nullptr) {
    trace = std::make_unique<TracePlatform>(win32, traceFile);
    platform = trace.get();
  }
  return runProgram(*platform, env.options, argumentText);
}
