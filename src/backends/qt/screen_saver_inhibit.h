// Keeps the desktop's own screen saver away while ours runs: the
// org.freedesktop.ScreenSaver inhibit on the D-Bus session bus where a
// service answers, and the X server's screen-saver suspension on X11.
#pragma once

namespace gribolin {

class ScreenSaverInhibit {
 public:
  ScreenSaverInhibit() = default;
  // Whatever is still held is let go.
  ~ScreenSaverInhibit();
  ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
  ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

  void set(bool inhibited);
  bool inhibited() const { return inhibited_; }

 private:
  bool inhibited_ = false;
  unsigned dbusCookie_ = 0;
  bool dbusInhibited_ = false;
};

}  // namespace gribolin
