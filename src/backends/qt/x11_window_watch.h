// Tells the backend when a window of the program is gone by someone else's
// doing, on X11: destroyed by another client (xdotool windowclose, a host
// that ends), withdrawn by another client (xdotool windowunmap, a top-level
// window only, and not when a window manager iconifies it), or, in hosted
// mode, when the host's window the saver draws in is destroyed, its
// children with it (the host ended, or was killed).
//
// Qt itself reports none of these: its widget goes on believing it is shown,
// and the program would keep drawing into nothing.  What the program's own
// code does to its windows (hiding one, Qt making one again) is told apart
// by asking the backend, at each notice, which form shows that window now.
//
// Kept apart so that no X header reaches the rest of the backend.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/platform.h"

struct xcb_connection_t;

namespace gribolin {

class X11WindowWatch final : public QAbstractNativeEventFilter {
 public:
  // A form that is shown, as the backend knows it.
  struct Shown {
    Obj form;
    bool topLevel;  // a window of its own on the screen, not a child of a host's
  };
  // `shownIn(window)`: the form whose shown native window is `window`, if any.
  // `gone(form)`: that form's window, or the host's it draws in, is gone.
  X11WindowWatch(xcb_connection_t* connection, std::function<std::optional<Shown>(std::uint32_t)> shownIn,
                 std::function<void(Obj)> gone);

  // From now on the end of window `host` is the end of Form1's window.  The
  // caller has already asked the server for the host's structure notices
  // (watchHostWindow).
  void watchHost(std::uint32_t host) { host_ = host; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  // Whether a window manager keeps `window` iconified (its WM_STATE says so).
  bool iconic(std::uint32_t window);

  xcb_connection_t* connection_;
  std::function<std::optional<Shown>(std::uint32_t)> shownIn_;
  std::function<void(Obj)> gone_;
  std::uint32_t host_ = 0;
  std::uint32_t wmState_ = 0;  // the atom WM_STATE, once asked for
};

}  // namespace gribolin
