/*
 * Three ways of keeping idle actions away share one flag, inhibited_. set() talks to the D-Bus
 * service and the X server itself, then records the flag. It and followWindow() both end in
 * followIdle(), which works out the Wayland side from the flag and the current window, so the two
 * may be called in either order.
 */
#include "backends/qt/screen_saver_inhibit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>

#include "backends/qt/wayland_idle_inhibit.h"
#include "backends/qt/x11_suspend.h"

namespace gribolin {

ScreenSaverInhibit::ScreenSaverInhibit() = default;

ScreenSaverInhibit::~ScreenSaverInhibit() {
  if (inhibited_) set(false);
}

void ScreenSaverInhibit::followWindow(QWindow* window, IdleInhibitor* own) {
  // The window it was held on lets it go first.
  if (own_ != nullptr && own_ != own) own_->setIdleInhibited(false);
  // The old inhibitor sits on the old window's surface, and followIdle() opens a new one only when
  // this pointer is null.
  if (window != window_) onQtWindow_.reset();
  window_ = window;
  own_ = own;
  followIdle();
}

void ScreenSaverInhibit::followIdle() {
  const bool hold = inhibited_ && (own_ != nullptr || window_ != nullptr);
  if (own_ != nullptr) {
    own_->setIdleInhibited(hold);
  } else if (!hold) {
    onQtWindow_.reset();
  } else if (onQtWindow_ == nullptr) {
    // Null off Wayland and where the compositor offers no idle inhibit.
    onQtWindow_ = WaylandIdleInhibit::open(window_);
  }
}

void ScreenSaverInhibit::set(bool on) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = "org.freedesktop.ScreenSaver";
  if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(service)) {
    QDBusInterface saver(service, "/org/freedesktop/ScreenSaver", service, bus);
    saver.setTimeout(500);
    // Keeps one cookie per Inhibit: a repeated set(true) would overwrite the cookie that UnInhibit
    // needs. After a failed call the flag stays false, so the next set(true) asks again.
    if (on && !dbusInhibited_) {
      const QDBusReply<uint> reply = saver.call("Inhibit", "gribolin", "screen saver running");
      if (reply.isValid()) {
        dbusCookie_ = reply.value();
        dbusInhibited_ = true;
      }
    } else if (!on && dbusInhibited_) {
      saver.call("UnInhibit", dbusCookie_);
      dbusInhibited_ = false;
    }
  }
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    suspendX11ScreenSaver(x11->display(), on);
  }
  // Stored first, because followIdle() reads it.
  inhibited_ = on;
  followIdle();
}

}  // namespace gribolin
