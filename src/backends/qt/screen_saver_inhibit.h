// Keeps the desktop's own screen saver away while ours runs: the
// org.freedesktop.ScreenSaver inhibit on the D-Bus session bus where a
// service answers, the X server's screen-saver suspension on X11, and on
// Wayland the compositor's idle inhibitor (zwp_idle_inhibit_manager_v1) on
// the saver window while it is shown.  That inhibitor belongs to a shown
// surface, so it is held only while the window is shown, and asked for
// before, it comes when the window is shown; the compositor ends it by
// itself when the process dies.
#pragma once

#include <memory>

class QWindow;

namespace gribolin {

class WaylandIdleInhibit;

// A shown window of our own that the compositor can be asked to keep its
// idle actions (blanking, locking, its own saver) away from.
class IdleInhibitor {
 public:
  virtual ~IdleInhibitor() = default;
  virtual void setIdleInhibited(bool inhibited) = 0;
};

class ScreenSaverInhibit {
 public:
  ScreenSaverInhibit();
  // Whatever is still held is let go.
  ~ScreenSaverInhibit();
  ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
  ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

  void set(bool inhibited);
  bool inhibited() const { return inhibited_; }
  // The saver window is shown in `window` (Qt's), or in a window of its
  // surface's own (`own`, which then takes the inhibitor); both null: it is
  // no longer shown.  Either must outlive the next call.
  void followWindow(QWindow* window, IdleInhibitor* own);

 private:
  void followIdle();
  bool inhibited_ = false;
  unsigned dbusCookie_ = 0;
  bool dbusInhibited_ = false;
  QWindow* window_ = nullptr;
  IdleInhibitor* own_ = nullptr;
  // The inhibitor on Qt's window, while held.
  std::unique_ptr<WaylandIdleInhibit> onQtWindow_;
};

}  // namespace gribolin
