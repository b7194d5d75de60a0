#include "backends/win32/command_line.h"

namespace gribolin {

namespace {
// As the C run time reads a command line, blanks are the space and every
// control character before it.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; }
}  // namespace

std::string argumentTextOf(const std::string& commandLine) {
  std::string::size_type i = 0;
  const std::string::size_type n = commandLine.size();
  if (n > 0 && commandLine[0] == '"') {
    // A quoted name runs to the closing quote, blanks included, and ends
    // there even when no blank follows; a missing closing quote makes the
    // whole line the name.
    const std::string::size_type close = commandLine.find('"', 1);
    i = close == std::string::npos ? n : close + 1;
  } else {
    while (i < n && !isBlank(commandLine[i])) ++i;
  }
  while (i < n && isBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}

}  // namespace gribolin
