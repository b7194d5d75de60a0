#include "backends/qt/x11_window_watch.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(GRIBOLIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace gribolin {

X11WindowWatch::X11WindowWatch(xcb_connection_t* connection, std::function<std::optional<Shown>(std::uint32_t)> shownIn,
                               std::function<void(Obj)> gone)
    : connection_(connection), shownIn_(std::move(shownIn)), gone_(std::move(gone)) {}

bool X11WindowWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#if defined(GRIBOLIN_HAVE_XCB)
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit says a client sent it: anyone may send anything, and only
  // the server's own notices say what happened to a window.
  if ((event->response_type & 0x80) != 0) return false;
  const std::uint8_t kind = event->response_type & 0x7f;
  if (kind == XCB_DESTROY_NOTIFY) {
    const std::uint32_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    if (host_ != 0 && window == host_) {
      gone_(Obj::Form1);
    } else if (const std::optional<Shown> shown = shownIn_(window)) {
      gone_(shown->form);
    }
  } else if (kind == XCB_UNMAP_NOTIFY) {
    const std::uint32_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
    // A child in a host's window is the host's to hide; a top-level window
    // unmapped by someone else is withdrawn, unless a window manager only
    // iconified it.
    const std::optional<Shown> shown = shownIn_(window);
    if (shown && shown->topLevel && !iconic(window)) gone_(shown->form);
  }
#else
  (void)type;
  (void)message;
#endif
  // Qt sees every notice as well: this watch only listens.
  return false;
}

bool X11WindowWatch::iconic(std::uint32_t window) {
#if defined(GRIBOLIN_HAVE_XCB)
  if (wmState_ == 0) {
    static const char kName[] = "WM_STATE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
    if (atom == nullptr) return false;
    wmState_ = atom->atom;
    std::free(atom);
  }
  xcb_get_property_reply_t* property =
      xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, wmState_, wmState_, 0, 1), nullptr);
  if (property == nullptr) return false;
  // WM_STATE's first field is the state; 3 is IconicState.
  bool iconified = false;
  if (property->format == 32 && xcb_get_property_value_length(property) >= 4) {
    iconified = *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) == 3;
  }
  std::free(property);
  return iconified;
#else
  (void)window;
  return false;
#endif
}

}  // namespace gribolin
