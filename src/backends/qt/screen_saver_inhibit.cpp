#include "backends/qt/screen_saver_inhibit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>

#include "backends/qt/x11_suspend.h"

namespace gribolin {

ScreenSaverInhibit::~ScreenSaverInhibit() {
  if (inhibited_) set(false);
}

void ScreenSaverInhibit::set(bool on) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = "org.freedesktop.ScreenSaver";
  if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(service)) {
    QDBusInterface saver(service, "/org/freedesktop/ScreenSaver", service, bus);
    saver.setTimeout(500);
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
  inhibited_ = on;
}

}  // namespace gribolin
