/*
 * Turns a system error code into one line of text and delivers messages to standard error or,
 * where there is none, to a message box.
 */
#include "backends/win32/win32_messages.h"

#include <cstdio>

#include "backends/win32/windows_api.h"

namespace gribolin {

std::string systemMessage(unsigned long error) {
  char buffer[512] = {};
  // IGNORE_INSERTS keeps marks such as %1 as they stand, since no arguments are passed. On failure
  // the length is 0, so the text becomes "system error (error N)".
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  // The system ends its texts with ".\r\n"; here the code follows them.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error";
  return text + " (error " + std::to_string(error) + ")";
}

bool hasStandardError() {
  const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  // A handle can be present yet lead nowhere; its type is then unknown.
  return ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void tellUser(const std::string& text) {
  if (hasStandardError()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return;
  }
  ::MessageBoxA(nullptr, text.c_str(), "gribolin", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace gribolin
