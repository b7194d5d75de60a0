#include "backends/qt/qt_surface.h"

#include <QPainter>
#include <algorithm>

#include "backends/qt/forms.h"

namespace gribolin {

QtSurface::QtSurface(QWidget& window) : window_(window), scale_(window.devicePixelRatioF()) {}

void QtSurface::resize(QSize size) {
  const QSize device = scale_.toDevice(size);
  if (size.isEmpty() || (size == logicalSize_ && backing_.size() == device)) return;
  logicalSize_ = size;
  // In the display's pixels: text drawn on it is as sharp as the display.
  QImage fresh(device, QImage::Format_RGB32);
  fresh.fill(Qt::black);
  // Of the same ratio as the old one, so that it is copied one to one.
  fresh.setDevicePixelRatio(scale_.ratio());
  if (!backing_.isNull()) {
    QPainter p(&fresh);
    p.drawImage(0, 0, backing_);
  }
  backing_ = fresh;
}

bool QtSurface::setPixel(QPoint at, QRgb colour) {
  if (!QRect(QPoint(0, 0), logicalSize_).contains(at) || backing_.isNull()) return false;
  const QRect device = scale_.toDevice(QRect(at, QSize(1, 1))).intersected(backing_.rect());
  for (int y = device.top(); y <= device.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(backing_.scanLine(y));
    std::fill(row + device.left(), row + device.right() + 1, colour);
  }
  dirty_ += QRect(at, QSize(1, 1));
  return true;
}

void QtSurface::print(const Phrase& phrase, QPoint at, QRgb colour) {
  if (backing_.isNull()) return;
  QPainter painter(&backing_);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(phrase.font);
  painter.setPen(QColor::fromRgb(colour));
  painter.drawStaticText(at, phrase.text);
  dirty_ += phrase.bounds.translated(at);
}

// The holder shows its picture in device pixels: Qt would otherwise stretch
// it to the holder's device size itself, by fractions at a ratio of 1.5.
QPixmap QtSurface::devicePicture(const QPixmap& picture) const {
  QPixmap shown = QPixmap::fromImage(scale_.devicePicture(picture.toImage(), picture.size()));
  shown.setDevicePixelRatio(scale_.ratio());
  return shown;
}

void QtSurface::placePicture(HolderWidget& holder, const QPixmap& picture) {
  holder.setPicture(devicePicture(picture));
}

void QtSurface::moveHolder(HolderWidget& holder, QPoint to) { holder.move(to); }

void QtSurface::changePicture(HolderWidget& holder, const QPixmap& picture) {
  holder.setPicture(devicePicture(picture));
}

void QtSurface::paint(const QRegion& region) {
  if (backing_.isNull()) return;
  QPainter painter(&window_);
  // Rectangle by rectangle: the bounding box of ten scattered stars, a
  // phrase and two moved heads would be most of the screen.  Each is
  // copied in whole device pixels, one to one, so no pixel is smoothed.
  const qreal ratio = scale_.ratio();
  for (const QRect& r : region) {
    const QRect device = scale_.toDevice(r).intersected(backing_.rect());
    const QRectF target(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    painter.drawImage(target, backing_, QRectF(device));
  }
}

bool QtSurface::present() {
  if (dirty_.isEmpty()) return false;
  window_.update(dirty_);
  dirty_ = QRegion();
  return true;
}

void QtSurface::refresh() {
  present();
  window_.repaint();
}

}  // namespace gribolin
