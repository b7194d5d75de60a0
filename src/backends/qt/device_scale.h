// The saver's pixels are Qt's logical pixels; a surface that draws in the
// display's own pixels (a device pixel ratio of 2, 1.5, 1.25) converts here.
// One logical pixel covers the device pixels between its rounded edges, so
// pixels side by side tile the screen without gaps or overlaps, and a thing
// drawn twice at the same logical place covers the same device pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace gribolin {

class DeviceScale {
 public:
  explicit DeviceScale(qreal ratio = 1.0);
  qreal ratio() const { return ratio_; }
  // Device pixels a picture's pixel is drawn as across and down: the whole
  // number at or below the ratio, at least 1, so that a picture stays
  // sharp and never spills out of its holder.
  int pictureScale() const { return pictureScale_; }

  int edge(int logical) const;
  QPoint toDevice(QPoint logical) const { return QPoint(edge(logical.x()), edge(logical.y())); }
  QSize toDevice(QSize logical) const { return QSize(edge(logical.width()), edge(logical.height())); }
  QRect toDevice(const QRect& logical) const;
  // The logical pixels that cover a device rectangle.
  QRect toLogical(const QRect& device) const;
  QRegion toDevice(const QRegion& logical) const;

  // The device pixels a picture of `holder` logical pixels is shown in.
  QSize pictureSize(QSize holder) const;
  // `picture` as shown in a holder of `holder` logical pixels: each pixel a
  // square of pictureScale() device pixels (copies, no smoothing), centred
  // on black where the holder's device size is larger.
  QImage devicePicture(const QImage& picture, QSize holder) const;

 private:
  qreal ratio_;
  int pictureScale_;
};

}  // namespace gribolin
