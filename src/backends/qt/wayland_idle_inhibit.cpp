/*
 * Holds an idle inhibitor on the surface of a Qt window for as long as the object lives. open()
 * borrows Qt's display connection, finds the compositor's manager through a registry on a private
 * queue, and creates the inhibitor from it. Where a step is refused it returns null, and the
 * Connection's destructor gives back whatever had been obtained by then. The same destructor is
 * the normal release.
 */
#include "backends/qt/wayland_idle_inhibit.h"

#ifdef GRIBOLIN_HAVE_WAYLAND

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

#include "idle-inhibit-client.h"

namespace gribolin {

struct WaylandIdleInhibit::Connection {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  zwp_idle_inhibit_manager_v1* manager = nullptr;
  zwp_idle_inhibitor_v1* inhibitor = nullptr;

  // Children go before their parents, and the queue last, since the registry, the manager and the
  // inhibitor are all attached to it. The display belongs to Qt, so it is flushed but not
  // disconnected. The null checks let a half-filled Connection be destroyed.
  ~Connection() {
    if (inhibitor != nullptr) zwp_idle_inhibitor_v1_destroy(inhibitor);
    if (manager != nullptr) zwp_idle_inhibit_manager_v1_destroy(manager);
    if (registry != nullptr) wl_registry_destroy(registry);
    // The release reaches the compositor now, not with Qt's next request.
    if (display != nullptr) wl_display_flush(display);
    if (queue != nullptr) wl_event_queue_destroy(queue);
  }

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* c = static_cast<Connection*>(data);
    if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
      c->manager = static_cast<zwp_idle_inhibit_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
  }
  // Nothing to do, but the entry must exist: libwayland aborts on an event whose listener is null.
  static void globalRemove(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener{global, globalRemove};
};

std::unique_ptr<WaylandIdleInhibit> WaylandIdleInhibit::open(QWindow* window) {
  if (window == nullptr || QGuiApplication::platformName() != "wayland") return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return nullptr;
  auto c = std::make_unique<Connection>();
  c->display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
  if (c->display == nullptr || surface == nullptr) return nullptr;
  // A queue of ours, so that the round trip below dispatches nothing of Qt's.
  c->queue = wl_display_create_queue(c->display);
  // A new proxy inherits the queue of the one that creates it. Setting the queue on a wrapper puts
  // the registry on ours from the start, while Qt's own display proxy keeps its queue.
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(c->display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), c->queue);
  c->registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  wl_registry_add_listener(c->registry, &Connection::registryListener, c.get());
  // The compositor announces its globals in answer to the registry request, so after one round
  // trip a null manager means that none was offered.
  if (wl_display_roundtrip_queue(c->display, c->queue) < 0 || c->manager == nullptr) return nullptr;
  c->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(c->manager, surface);
  wl_display_flush(c->display);
  return std::unique_ptr<WaylandIdleInhibit>(new WaylandIdleInhibit(std::move(c)));
}

WaylandIdleInhibit::WaylandIdleInhibit(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
// Defined here because unique_ptr needs the complete Connection to delete it.
WaylandIdleInhibit::~WaylandIdleInhibit() = default;

}  // namespace gribolin

#else  // without the Wayland client library

namespace gribolin {

struct WaylandIdleInhibit::Connection {};
std::unique_ptr<WaylandIdleInhibit> WaylandIdleInhibit::open(QWindow*) { return nullptr; }
WaylandIdleInhibit::WaylandIdleInhibit(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
WaylandIdleInhibit::~WaylandIdleInhibit() = default;

}  // namespace gribolin

#endif
