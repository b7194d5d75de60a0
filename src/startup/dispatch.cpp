/*
 * Turns the argument text into a mode and builds that text from argv, skipping argv[0]; an empty
 * argument between others leaves two adjoining blanks.
 */
#include "startup/dispatch.h"

namespace gribolin {

Mode chooseMode(const std::string& text) {
  if (text == "/s" || text == "/S" || text.empty()) return Mode::Run;
  if (text == "/c" || text == "/C") return Mode::Configure;
  return Mode::Nothing;
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace gribolin
