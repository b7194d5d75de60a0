// The X server's own screen saver, suspended while ours runs.  Kept apart
// because Xlib's headers define macros (KeyPress, Bool, ...) that clash
// with names elsewhere.
#pragma once

struct _XDisplay;

namespace gribolin {

// Does nothing when `display` is null or the program was built without the
// screen-saver extension.  The server ends the suspension by itself when the
// process goes away.
void suspendX11ScreenSaver(_XDisplay* display, bool suspend);

}  // namespace gribolin
