/*
 * Converts between logical and device pixels and enlarges pictures to match. Rectangles and
 * regions pass through edge(), which rounds each edge by itself, so a rectangle's device size
 * depends on where it stands. Pictures instead grow by the whole number pictureScale_.
 */
#include "backends/qt/device_scale.h"

#include <QtMath>
#include <algorithm>

namespace gribolin {

// A ratio of zero or less becomes 1. The 1e-6 lets a ratio a hair under 2 still give a picture
// scale of 2.
DeviceScale::DeviceScale(qreal ratio)
    : ratio_(ratio > 0 ? ratio : 1.0), pictureScale_(std::max(1, static_cast<int>(std::floor(ratio_ + 1e-6)))) {}

int DeviceScale::edge(int logical) const { return qRound(static_cast<qreal>(logical) * ratio_); }

QRect DeviceScale::toDevice(const QRect& logical) const {
  const QPoint topLeft = toDevice(logical.topLeft());
  const QPoint end = toDevice(logical.topLeft() + QPoint(logical.width(), logical.height()));
  // QRect's two-point constructor takes the last pixel inside, hence the step back. At ratio 1.5,
  // x 1 and width 1 give edges 2 and 3, one device pixel.
  return QRect(topLeft, end - QPoint(1, 1));
}

QRect DeviceScale::toLogical(const QRect& device) const {
  // Rounds outward: at ratio 1.5, device pixel 1 gives logical 0 to 2.
  const int left = qFloor(device.x() / ratio_), top = qFloor(device.y() / ratio_);
  const int right = qCeil((device.x() + device.width()) / ratio_);
  const int bottom = qCeil((device.y() + device.height()) / ratio_);
  return QRect(left, top, right - left, bottom - top);
}

QRegion DeviceScale::toDevice(const QRegion& logical) const {
  if (ratio_ == 1.0) return logical;
  QRegion device;
  for (const QRect& r : logical) device += toDevice(r);
  return device;
}

// Wide enough wherever the holder stands, its rounded edges one device
// pixel further apart or not.
QSize DeviceScale::pictureSize(QSize holder) const {
  return QSize(qCeil(holder.width() * ratio_ - 1e-6), qCeil(holder.height() * ratio_ - 1e-6));
}

QImage DeviceScale::devicePicture(const QImage& picture, QSize holder) const {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const int k = pictureScale_;
  if (k == 1 && ratio_ == 1.0) return rgb;
  const QSize size = pictureSize(holder);
  QImage shown(size, QImage::Format_RGB32);
  shown.fill(Qt::black);
  // Negative where the enlarged picture exceeds the holder; the row and column checks below then
  // crop it.
  const QPoint at((size.width() - rgb.width() * k) / 2, (size.height() - rgb.height() * k) / 2);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int dy = 0; dy < k; ++dy) {
      const int row = at.y() + y * k + dy;
      if (row < 0 || row >= size.height()) continue;
      auto* to = reinterpret_cast<QRgb*>(shown.scanLine(row));
      for (int x = 0; x < rgb.width(); ++x) {
        for (int dx = 0; dx < k; ++dx) {
          const int column = at.x() + x * k + dx;
          if (column >= 0 && column < size.width()) to[column] = from[x];
        }
      }
    }
  }
  return shown;
}

}  // namespace gribolin
