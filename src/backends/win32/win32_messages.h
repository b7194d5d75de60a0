// Telling the user what went wrong, the Windows way.
#pragma once

#include <string>

namespace gribolin {

// The system's text for GetLastError() code `error`, without the final
// full stop and line break, followed by the code ("Access is denied (error 5)").
std::string systemMessage(unsigned long error);

// True when the process has a standard error that someone can read: a
// console, a file or a pipe.  A program started from Explorer or by the
// screen-saver machinery has none.
bool hasStandardError();

// `text` on standard error when there is one, otherwise in a message box.
void tellUser(const std::string& text);

}  // namespace gribolin
