// Qt paints the saver window: the drawing is kept in an image on our side,
// what changed is handed to Qt as one update a yield, and the holders paint
// their own pictures as child widgets.  Used off X11 (Wayland, offscreen)
// and wherever the X server cannot keep the drawing.  The image is in the
// display's own pixels (device_scale.h); Qt's geometry stays logical.
#pragma once

#include <QImage>
#include <QRegion>

#include "backends/qt/device_scale.h"
#include "backends/qt/drawing_surface.h"

namespace gribolin {

class QtSurface final : public DrawingSurface {
 public:
  explicit QtSurface(QWidget& window);
  void attach() override {}
  void resize(QSize size) override;
  bool setPixel(QPoint at, QRgb colour) override;
  void print(const Phrase& phrase, QPoint at, QRgb colour) override;
  void placePicture(HolderWidget& holder, const QPixmap& picture) override;
  // The widget paints the picture: it moves at once, and Qt repaints what
  // it covered and uncovered by itself.
  void moveHolder(HolderWidget& holder, QPoint to) override;
  void changePicture(HolderWidget& holder, const QPixmap& picture) override;
  void placeHolders() override {}
  void paint(const QRegion& region) override;
  bool present() override;
  void refresh() override;
  void flush() override {}
  // What was drawn, in device pixels, for a surface that takes over from this one.
  const QImage& image() const { return backing_; }

 private:
  QPixmap devicePicture(const QPixmap& picture) const;
  QWidget& window_;
  DeviceScale scale_;
  QSize logicalSize_;
  QImage backing_;
  // What was drawn since the last yield: one update then, rather than one
  // per pixel or line.
  QRegion dirty_;
};

}  // namespace gribolin
