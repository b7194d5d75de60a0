// On Wayland the saver window is a full-screen window of our own, on a
// connection of our own (wayland_window.h): a frame copies and sends only
// what changed, the pictures included.  The drawing is kept here, in an
// image of the window's logical pixels; the window shows each logical pixel
// as a block of the output's pixels, so nothing is smoothed at any scale.
// The form and its holders stay widgets for their places, sizes and focus,
// unseen and painted by nobody; the window's pointer and keys are reported
// through the same EventRelay as the widgets', as the widgets would report
// them (a holder under the pointer takes the press and keeps the moves).
#pragma once

#include <QHash>
#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "backends/qt/drawing_surface.h"
#include "backends/qt/screen_saver_inhibit.h"
#include "backends/qt/wayland_window.h"

namespace gribolin {

// The window's pointer and keys, in its logical pixels, reported as the
// widgets would report them: a holder under the pointer takes the press
// (at the place on the holder) and keeps the moves and releases to itself,
// the later holders lying above the earlier.
class WaylandInputRelay final : public WaylandInput {
 public:
  WaylandInputRelay(EventRelay& relay, Obj form) : relay_(relay), form_(form) {}
  // Above the holders added before it, where its widget is.
  void addHolder(HolderWidget& holder) { holders_.push_back(&holder); }
  void pointerMoved(double x, double y) override;
  void buttonPressed(double x, double y) override;
  void buttonReleased(double x, double y) override;
  void keyPressed() override;

 private:
  HolderWidget* holderAt(double x, double y) const;
  EventRelay& relay_;
  Obj form_;
  std::vector<HolderWidget*> holders_;
};

class WaylandSurface final : public DrawingSurface, private IdleInhibitor {
 public:
  // Null where no window of ours can be shown (no Wayland display, or the
  // compositor lacks shared memory or the xdg shell): Qt paints it then.
  static std::unique_ptr<WaylandSurface> open(QWidget& window, EventRelay& relay, Obj form);
  ~WaylandSurface() override;

  void attach() override {}
  void resize(QSize size) override;
  bool setPixel(QPoint at, QRgb colour) override;
  void print(const Phrase& phrase, QPoint at, QRgb colour) override;
  void placePicture(HolderWidget& holder, const QPixmap& picture) override;
  // The widget follows at once: hidden, it is a change of numbers only, and
  // the input relay finds the holder there.
  void moveHolder(HolderWidget& holder, QPoint to) override;
  void placeHolders() override {}
  void changePicture(HolderWidget& holder, const QPixmap& picture) override;
  // Qt shows nothing of the window: there is nothing to paint.
  void paint(const QRegion&) override {}
  bool present() override;
  void refresh() override;
  void flush() override;
  void setCursorHidden(bool hidden) override;
  IdleInhibitor* idleInhibitor() override { return this; }

 private:
  WaylandSurface(QWidget& window, EventRelay& relay, Obj form);
  // IdleInhibitor.
  void setIdleInhibited(bool inhibited) override;

  int pictureOf(const QPixmap& picture);
  // Where its glyphs set pixels, relative to the phrase's bounds.
  struct GlyphPixel {
    int column, row;
  };
  const std::vector<GlyphPixel>& glyphPixelsOf(const Phrase& phrase);
  // A rectangle drawn since the last yield, unless one already listed holds it.
  void addDirty(const QRect& r);

  WaylandInputRelay input_;
  std::unique_ptr<WaylandWindow> shown_;
  QImage drawing_;
  // What was drawn since the last yield, shown then: a list rather than a
  // region, since the window merges what it is given at its own pace, and a
  // region's union for each star cost more than the window's copying.
  std::vector<QRect> dirty_;
  QHash<qint64, int> pictures_;  // the window's number, by the picture's cache key
  struct Placed {
    HolderWidget* holder;
    int onWindow;  // the window's number for it
  };
  std::vector<Placed> placed_;
  QHash<QString, std::vector<GlyphPixel>> glyphs_;  // by the phrase's text
};

}  // namespace gribolin
