/*
 * Wraps a host's X11 window and tracks its size. follow asks the server for the first size, then
 * installs a native event filter that passes later ones to sizeSeen, which drops repeats, converts
 * to logical pixels and calls the owner's callback.
 */
#include "backends/qt/host_follower.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include "backends/qt/x11_host.h"

namespace gribolin {

namespace {

// Hands the X server's notices of the host window's new size to `resized`.
class HostResizeFilter final : public QAbstractNativeEventFilter {
 public:
  HostResizeFilter(std::uint32_t window, std::function<void(QSize)> resized)
      : window_(window), resized_(std::move(resized)) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    int width = 0, height = 0;
    // The type is checked first, because only then is `message` an xcb event that may be read as
    // one.
    if (type == "xcb_generic_event_t" && hostWindowResized(message, window_, &width, &height)) {
      resized_(QSize(width, height));
    }
    // False lets Qt go on to handle the event itself.
    return false;
  }

 private:
  std::uint32_t window_;
  std::function<void(QSize)> resized_;
};

}  // namespace

HostFollower::HostFollower() = default;

HostFollower::~HostFollower() {
  // Runs through the application object, so a follower with a filter has to be destroyed before
  // the application is.
  if (filter_) QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

IoResult HostFollower::follow(std::uint64_t id, std::function<void(QSize)> resized) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || QGuiApplication::platformName() != "xcb") {
    return {false,
            "that needs an X11 display, and Qt runs on \"" + QGuiApplication::platformName().toStdString() + "\" here"};
  }
  const HostWindowSize size = watchHostWindow(x11->connection(), static_cast<std::uint32_t>(id));
  // Nothing has been stored yet, so after a failed first call hosted() is still false.
  if (!size.ok) return {false, size.reason};
  // Has to come before toLogical, which reads the pixel ratio from this window.
  window_.reset(QWindow::fromWinId(static_cast<WId>(id)));
  deviceSize_ = QSize(size.width, size.height);
  size_ = toLogical(deviceSize_);
  resized_ = std::move(resized);
  filter_ = std::make_unique<HostResizeFilter>(static_cast<std::uint32_t>(id), [this](QSize s) { sizeSeen(s); });
  // Installed last, so that the sizes and the callback are in place when the first notice arrives.
  QCoreApplication::instance()->installNativeEventFilter(filter_.get());
  return {};
}

// The X server gives the display's pixels; Qt's geometry, and the saver's
// screen, are in logical ones.
QSize HostFollower::toLogical(QSize device) const {
  // At a ratio of 1.5, 1920 x 1080 device pixels become 1280 x 720.
  const qreal ratio = window_->devicePixelRatio();
  if (ratio == 1.0) return device;
  return QSize(qRound(device.width() / ratio), qRound(device.height() / ratio));
}

void HostFollower::sizeSeen(QSize size) {
  // Compares device pixels, since the server's notices can repeat a size already known.
  if (size == deviceSize_ || size.isEmpty()) return;
  deviceSize_ = size;
  size_ = toLogical(size);
  // size_ is already updated, so a callback that asks size() gets the new value.
  resized_(size_);
}

}  // namespace gribolin
