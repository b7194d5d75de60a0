/*
 * Asks the X server, over the caller's connection, to hold or release its screen saver.
 */
#include "backends/qt/x11_suspend.h"

#if defined(GRIBOLIN_HAVE_XSS)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace gribolin {

void suspendX11ScreenSaver(_XDisplay* display, bool suspend) {
#if defined(GRIBOLIN_HAVE_XSS)
  if (display == nullptr) return;
  XScreenSaverSuspend(display, suspend ? True : False);
  // Xlib only queues the request; without this it could sit in the client's buffer.
  XFlush(display);
#else
  (void)display;
  (void)suspend;
#endif
}

}  // namespace gribolin
