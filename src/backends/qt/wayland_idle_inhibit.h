// Keeps the Wayland compositor's idle actions (blanking, locking, its own
// screen saver) away while the saver window is shown, through the
// idle-inhibit protocol (zwp_idle_inhibit_manager_v1).  The inhibitor
// belongs to the window's surface: it ends when this object goes, and the
// compositor ends it by itself when the process dies.
//
// Supports:
//  [x] compositors that offer zwp_idle_inhibit_manager_v1 (sway, KDE,
//      weston, ...); open() refuses on the others and off Wayland
// Limits:
//  - the compositor honours it only while the surface is visible.
//  - built without the Wayland client library, open() always refuses.
#pragma once

#include <memory>

class QWindow;

namespace gribolin {

class WaylandIdleInhibit {
 public:
  // Null when `window` is not shown on Wayland, or the compositor offers
  // no idle inhibit.  The request is on its way when this returns.
  static std::unique_ptr<WaylandIdleInhibit> open(QWindow* window);
  ~WaylandIdleInhibit();
  WaylandIdleInhibit(const WaylandIdleInhibit&) = delete;
  WaylandIdleInhibit& operator=(const WaylandIdleInhibit&) = delete;

  struct Connection;

 private:
  explicit WaylandIdleInhibit(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> c_;
};

}  // namespace gribolin
