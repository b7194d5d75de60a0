// The X server keeps the saver window's drawing (x11_canvas.h): pixels and
// phrases go to its copy, pictures are uploaded once and moved by copies
// inside the server, and we keep no image of the window.  What a frame drew
// reaches the window together at its end (flush).
// Phrases print through one-bit glyph masks, made once per phrase.  The
// canvas is in the display's own pixels: what comes in logical pixels is
// converted (device_scale.h), so at a device pixel ratio above 1 text is
// drawn at the display's resolution and pictures as whole-number copies of
// their pixels.  Until
// the window is shown (and for good where the server cannot take our pixels
// or masks) Qt paints it; what was drawn until then goes to the server.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "backends/qt/device_scale.h"
#include "backends/qt/drawing_surface.h"
#include "backends/qt/qt_surface.h"
#include "backends/qt/x11_canvas.h"

namespace gribolin {

class X11Surface final : public DrawingSurface {
 public:
  explicit X11Surface(QWidget& window);
  ~X11Surface() override;
  void attach() override;
  void resize(QSize size) override;
  bool setPixel(QPoint at, QRgb colour) override;
  void print(const Phrase& phrase, QPoint at, QRgb colour) override;
  void placePicture(HolderWidget& holder, const QPixmap& picture) override;
  void moveHolder(HolderWidget& holder, QPoint to) override;
  void changePicture(HolderWidget& holder, const QPixmap& picture) override;
  void placeHolders() override;
  void paint(const QRegion& region) override;
  bool present() override;
  void refresh() override;
  void flush() override;

 private:
  bool openCanvas();
  QtSurface& painted();
  std::uint32_t pixmapOf(const QPixmap& picture);
  // A phrase's glyph mask, and where it lies in device pixels from the
  // device pixel of the line's top-left corner.
  struct Mask {
    std::uint32_t id = 0;
    QRect bounds;
  };
  const Mask& maskOf(const Phrase& phrase);
  void followWindow();
  QWidget& window_;
  // Qt paints until the server draws; null from then on.
  std::unique_ptr<QtSurface> painted_;
  std::unique_ptr<X11Canvas> canvas_;
  DeviceScale scale_;
  QSize logicalSize_;
  QSize size_;                            // in device pixels, as the canvas
  QHash<qint64, std::uint32_t> pixmaps_;  // by the picture's cache key
  QHash<QString, Mask> masks_;            // by the phrase's text
  // The holders in the order they were placed, with what they show.
  struct Placed {
    HolderWidget* holder;
    QPixmap picture;
    int onCanvas = -1;  // the canvas's number for it
    // Where the picture is.  The widget, which Qt does not paint here, goes
    // there only before the event loop runs (placeHolders): moving it costs
    // more than the picture's move itself.
    QPoint at;
  };
  std::vector<Placed> placed_;
  Placed& placedOf(const HolderWidget& holder);
  std::uint32_t windowId_ = 0;  // the X window the canvas shows in
  // What the X server says is to be shown again, seen before Qt sees it.
  class ExposeWatch;
  std::unique_ptr<ExposeWatch> exposeWatch_;
};

}  // namespace gribolin
