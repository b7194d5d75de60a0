// The Windows program, gribolin.scr: the command line, the process
// environment and the Win32 backend, handed to the one start-up of the
// saver's code, as the Linux program does.
#include <memory>
#include <string>

#include "backends/win32/command_line.h"
#include "backends/win32/win32_messages.h"
#include "backends/win32/win32_platform.h"
#include "startup/entry.h"

#include "backends/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace gribolin;
  Entry entry;
  // The whole command line, not WinMain's copy of it: the argument text is
  // what follows the program's name, exactly as the caller wrote it.
  entry.argumentText = argumentTextOf(::GetCommandLineA());
  entry.environment = processEnvironment();
  entry.makePlatform = [](const RunOptions& options) -> std::unique_ptr<Platform> {
    Win32PlatformOptions win32;
    win32.plainYield = options.plainYield;
    return std::make_unique<Win32Platform>(win32);
  };
  entry.tellUser = tellUser;
  return runEntry(entry);
}
