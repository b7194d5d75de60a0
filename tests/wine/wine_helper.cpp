// A small Windows program that the end-to-end scripts run under Wine to do
// what a Windows user or the system would do around the saver:
//
//   wine_helper run COMMAND-LINE   starts a program with exactly this command
//                                  line, as Windows' screen-saver launcher
//                                  does, and exits with its exit code (124
//                                  when it has not ended within 30 seconds)
//   wine_helper hold READY-FILE    starts Wine's desktop, writes READY-FILE
//                                  and keeps the desktop alive until the
//                                  test session ends it
//   wine_helper manifest PROGRAM   prints the manifest PROGRAM starts with
//                                  (resource 1 of type RT_MANIFEST); exits
//                                  with 0 when the system reads it into an
//                                  activation context, 3 when there is none,
//                                  4 when the system refuses it
//   wine_helper monitors           prints each monitor the system reports,
//                                  "LEFT TOP RIGHT BOTTOM" in pixels, one a line
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr, "usage: wine_helper run COMMAND-LINE | hold READY-FILE | manifest PROGRAM | monitors\n");
  return 2;
}

int run(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "wine_helper: cannot start %s (error %lu)\n", commandLine.c_str(), ::GetLastError());
    return 125;
  }
  ::CloseHandle(process.hThread);
  if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 124);
    ::CloseHandle(process.hProcess);
    std::fprintf(stderr, "wine_helper: %s did not end within 30 seconds\n", commandLine.c_str());
    return 124;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// The manifest as the system sees it when it starts `program`.
int manifest(const char* program) {
  const HMODULE module = ::LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::fprintf(stderr, "wine_helper: cannot open %s (error %lu)\n", program, ::GetLastError());
    return 125;
  }
  const HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (found == nullptr) {
    std::fprintf(stderr, "wine_helper: %s has no manifest\n", program);
    return 3;
  }
  const auto* text = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
  std::fwrite(text, 1, ::SizeofResource(module, found), stdout);
  std::fflush(stdout);
  ::FreeLibrary(module);
  // The system's own reading: the activation context it would start the
  // program with.
  ACTCTXA context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = program;
  context.lpResourceName = MAKEINTRESOURCEA(1);
  const HANDLE made = ::CreateActCtxA(&context);
  if (made == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "wine_helper: the system refuses the manifest of %s (error %lu)\n", program, ::GetLastError());
    return 4;
  }
  ::ReleaseActCtx(made);
  return 0;
}

BOOL CALLBACK printMonitor(HMONITOR, HDC, LPRECT r, LPARAM) {
  std::printf("%ld %ld %ld %ld\n", r->left, r->top, r->right, r->bottom);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // The whole command line comes as one argument, blanks and quotes in it.
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return run(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "manifest") == 0) return manifest(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) {
    ::EnumDisplayMonitors(nullptr, nullptr, printMonitor, 0);
    std::fflush(stdout);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
    // Asking for the desktop window starts Wine's desktop process on this
    // session's display; it stays while a program of the session runs.
    ::GetDesktopWindow();
    const HANDLE ready =
        ::CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    ::CloseHandle(ready);
    for (;;) ::Sleep(INFINITE);
  }
  return usage();
}
