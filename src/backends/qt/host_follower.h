// Hosted mode: the host's X11 window, which the saver window lives in and
// fills.  It is the screen while hosted, and when the host resizes it the
// new size is handed on, in logical pixels like the rest of Qt's geometry.
#pragma once

#include <QSize>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

class QAbstractNativeEventFilter;

namespace gribolin {

class HostFollower {
 public:
  HostFollower();
  ~HostFollower();
  HostFollower(const HostFollower&) = delete;
  HostFollower& operator=(const HostFollower&) = delete;

  // Follows X11 window `id`, handing each new size to `resized`.  Fails,
  // saying why, off X11 or when the server knows no such window.
  IoResult follow(std::uint64_t id, std::function<void(QSize)> resized);
  bool hosted() const { return window_ != nullptr; }
  QWindow* window() const { return window_.get(); }
  // In logical pixels.
  QSize size() const { return size_; }

 private:
  void sizeSeen(QSize size);
  QSize toLogical(QSize device) const;
  std::unique_ptr<QWindow> window_;
  QSize size_;
  QSize deviceSize_;
  std::function<void(QSize)> resized_;
  std::unique_ptr<QAbstractNativeEventFilter> filter_;
};

}  // namespace gribolin
