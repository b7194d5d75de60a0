/*
 * Keeps the drawing in a backing image from which Qt paints the window. Drawing calls change the
 * image and collect the touched rectangles in a dirty region; present hands that region to Qt, and
 * paint copies it out later. Pictures are shown by the holder widgets and never enter the image.
 */
#include "platform/qt/qt_surface.h"

#include <QPainter>

#include "platform/qt/forms.h"

namespace gribolin {

void QtSurface::resize(QSize size) {
  // An empty size keeps the old drawing. Growing 800x600 to 1024x768 keeps it at the top left,
  // with 224 black columns and 168 black rows added.
  if (backing_.size() == size || size.isEmpty()) return;
  QImage fresh(size, QImage::Format_RGB32);
  fresh.fill(Qt::black);
  QPainter p(&fresh);
  p.drawImage(0, 0, backing_);
  backing_ = fresh;
}

bool QtSurface::setPixel(QPoint at, QRgb colour) {
  if (!backing_.rect().contains(at)) return false;
  backing_.setPixel(at, colour);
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
  // The bounds are relative to the phrase's origin, hence the shift.
  dirty_ += phrase.bounds.translated(at);
}

void QtSurface::placePicture(HolderWidget& holder, const QPixmap& picture) { holder.setPicture(picture); }

void QtSurface::moveHolder(HolderWidget& holder, QPoint to) { holder.move(to); }

void QtSurface::changePicture(HolderWidget& holder, const QPixmap& picture) { holder.setPicture(picture); }

void QtSurface::paint(const QRegion& region) {
  if (backing_.isNull()) return;
  QPainter painter(&window_);
  // Rectangle by rectangle: the bounding box of ten scattered stars, a
  // phrase and two moved heads would be most of the screen.
  for (const QRect& r : region) painter.drawImage(r, backing_, r);
}

bool QtSurface::present() {
  if (dirty_.isEmpty()) return false;
  window_.update(dirty_);
  dirty_ = QRegion();
  return true;
}

void QtSurface::refresh() {
  // Clears the dirty region first; repaint then paints the whole window at once.
  present();
  window_.repaint();
}

}  // namespace gribolin
