// Which course the argument text chooses.
#pragma once

#include <string>

namespace gribolin {

// Hosted is run mode inside a window that a screen-saver host made; only
// chooseLaunch (hosting.h) picks it.
enum class Mode { Run, Configure, Nothing, Hosted };

// The whole text, compared exactly and case-sensitively: "/s", "/S" and ""
// run the saver, "/c" and "/C" configure it, anything else does nothing.
Mode chooseMode(const std::string& argumentText);

// On Linux the argument text is the program's arguments joined by single
// blanks; no arguments give the empty text.
std::string joinArguments(int argc, const char* const* argv);

}  // namespace gribolin
