// Logical pixels as the display's own, at the device pixel ratios desktops use.
#include <gtest/gtest.h>

#include <QImage>

#include "backends/qt/device_scale.h"

namespace gribolin {
namespace {

const qreal kRatios[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// Stars side by side, a phrase printed again in black: each logical pixel
// must cover device pixels of its own, with none left between two.
TEST(DeviceScale, LogicalPixelsTileTheDisplayWithoutGapsOrOverlaps) {
  for (qreal ratio : kRatios) {
    const DeviceScale scale(ratio);
    int next = 0;
    for (int x = 0; x < 400; ++x) {
      const QRect d = scale.toDevice(QRect(x, x, 1, 1));
      ASSERT_EQ(d.left(), next) << "ratio " << ratio << ", logical pixel " << x << " starts where the last ended";
      ASSERT_GE(d.width(), 1) << "ratio " << ratio << ", logical pixel " << x;
      ASSERT_EQ(d.width(), d.height()) << "ratio " << ratio << ", logical pixel " << x;
      next = d.left() + d.width();
    }
    EXPECT_EQ(next, qRound(400 * ratio)) << "ratio " << ratio;
    // A rectangle covers just the pixels inside it, and Qt's logical
    // rectangles for what the display shows cover what it asked for.
    const QRect r(7, 13, 101, 37);
    EXPECT_EQ(scale.toDevice(r), scale.toDevice(QRect(7, 13, 1, 1)).united(scale.toDevice(QRect(107, 49, 1, 1))))
        << "ratio " << ratio;
    const QRect exposed(3, 5, 17, 11);
    EXPECT_TRUE(scale.toDevice(scale.toLogical(exposed)).contains(exposed)) << "ratio " << ratio;
  }
}

// A picture shown in its holder: every pixel a square of whole device
// pixels (never blended with its neighbours), inside the holder, centred.
TEST(DeviceScale, PicturesAreWholeNumberCopiesCentredInTheirHolder) {
  QImage picture(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 10, 200));
  }
  struct Case {
    qreal ratio;
    int scale;  // device pixels a picture pixel
  };
  const Case cases[] = {{1.0, 1}, {1.25, 1}, {1.5, 1}, {1.75, 1}, {2.0, 2}, {2.5, 2}, {3.0, 3}};
  for (const Case& c : cases) {
    const DeviceScale scale(c.ratio);
    EXPECT_EQ(scale.pictureScale(), c.scale) << "ratio " << c.ratio;
    const QImage shown = scale.devicePicture(picture, picture.size());
    ASSERT_EQ(shown.size(), scale.pictureSize(picture.size())) << "ratio " << c.ratio;
    // The holder's device size wherever it stands, and no more.
    for (int x = 0; x < 50; ++x) {
      EXPECT_LE(scale.toDevice(QRect(x, 0, 5, 3)).width(), shown.width()) << "ratio " << c.ratio << " at " << x;
    }
    EXPECT_LT(shown.width(), 5 * c.ratio + 1) << "ratio " << c.ratio;
    const int k = c.scale;
    const QPoint at((shown.width() - 5 * k) / 2, (shown.height() - 3 * k) / 2);
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QPoint source((x - at.x()) / k, (y - at.y()) / k);
        const bool inside = x >= at.x() && y >= at.y() && picture.rect().contains(source);
        const QRgb want = inside ? picture.pixel(source) : qRgb(0, 0, 0);
        ASSERT_EQ(shown.pixel(x, y), want) << "ratio " << c.ratio << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace gribolin
