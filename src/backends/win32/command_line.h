// The argument text on Windows: the command line after the program's name.
#pragma once

#include <string>

namespace gribolin {

// Skips the program's name, in quotes or not, and the blanks and tabs right
// after it; the rest is returned exactly as it stands.  Windows' screen-saver
// launcher passes `"C:\Windows\gribolin.scr" /s`, `... /p 1234` or
// `... /c:1234`, which give "/s", "/p 1234" and "/c:1234".
std::string argumentTextOf(const std::string& commandLine);

}  // namespace gribolin
