#include "backends/qt/x11_host.h"

#include <cstdio>
#include <cstdlib>

#if defined(GRIBOLIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace gribolin {

HostWindowSize watchHostWindow(xcb_connection_t* connection, std::uint32_t id) {
  HostWindowSize size;
#if defined(GRIBOLIN_HAVE_XCB)
  char name[24];
  std::snprintf(name, sizeof name, "0x%lx", static_cast<unsigned long>(id));
  if (connection == nullptr) {
    size.reason = "there is no connection to an X server";
    return size;
  }
  // A pixmap's id names a drawable too, and would pass for a window with
  // the geometry alone; only a window has attributes.
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), &error);
  std::free(error);
  if (attributes == nullptr) {
    size.reason = std::string("the X server knows no window ") + name;
    return size;
  }
  const bool drawable = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
  // Event masks are kept per client, so adding ours leaves the host's alone;
  // what Qt may have asked for on this window is kept by adding to it.
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(attributes);
  if (!drawable) {
    size.reason = std::string("window ") + name + " is an input-only window, which nothing can be drawn in";
    return size;
  }
  // Checked, so that a window gone in between is seen here: once this
  // succeeds, its end comes as a notice (see x11_window_watch.h).
  error = xcb_request_check(connection, xcb_change_window_attributes_checked(connection, id, XCB_CW_EVENT_MASK, &mask));
  xcb_get_geometry_reply_t* geometry =
      error == nullptr ? xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error) : nullptr;
  std::free(error);
  if (geometry == nullptr) {
    size.reason = std::string("the X server knows no window ") + name;
    return size;
  }
  size.ok = true;
  size.width = geometry->width;
  size.height = geometry->height;
  std::free(geometry);
#else
  (void)connection;
  (void)id;
  size.reason = "this program was built without XCB, so it cannot draw in another program's window";
#endif
  return size;
}

bool hostWindowResized(const void* xcbEvent, std::uint32_t id, int* width, int* height) {
#if defined(GRIBOLIN_HAVE_XCB)
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  // The top bit only says the event was sent by a client.
  if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
  const auto* configure = static_cast<const xcb_configure_notify_event_t*>(xcbEvent);
  if (configure->window != id) return false;
  *width = configure->width;
  *height = configure->height;
  return true;
#else
  (void)xcbEvent;
  (void)id;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace gribolin
