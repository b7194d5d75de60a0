/*
 * Shows a drawing and movable pictures in a Qt window on Wayland by giving the compositor
 * shared-memory buffers directly. After open, calls only record changes or queue protocol state;
 * flush commits them together as one frame, or leaves them for a later flush while the last frame
 * is unanswered. Each window buffer remembers what it lacks, so a frame copies only those
 * rectangles. Pictures are subsurfaces whose changes appear with the window's commit. Callers use
 * logical pixels, which are multiplied by a whole-number scale on copying. Without
 * GRIBOLIN_HAVE_WAYLAND, open returns null.
 */
#include "platform/qt/wayland_surface.h"

#ifdef GRIBOLIN_HAVE_WAYLAND

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace gribolin {

namespace {

// Regions of many small rectangles (ten stars a frame for minutes while the
// compositor shows nothing) are merged into their bounding box.
constexpr int kMostRectangles = 64;
// Three buffers are enough for a compositor that keeps one on screen and
// one on its way; more would only hold memory.
constexpr int kMostBuffers = 3;

// The result may cover more than was added but never less: a 65th rectangle turns the region into
// one box. That costs extra copying, while a lost rectangle would leave stale pixels.
void addTo(QRegion& region, const QRegion& r) {
  region += r;
  if (region.rectCount() > kMostRectangles) region = region.boundingRect();
}

// Shared memory for the compositor: an anonymous file mapped here.
struct SharedMemory {
  void* data = nullptr;
  std::size_t size = 0;
  int fd = -1;
  // Call once per object. After a failure the destructor still releases what was obtained, so
  // callers need no cleanup of their own.
  bool make(std::size_t bytes) {
    fd = ::memfd_create("gribolin", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    data = p;
    size = bytes;
    return true;
  }
  // Copying this struct would unmap and close twice, so its owners are kept behind a unique_ptr or
  // hold it through one.
  ~SharedMemory() {
    if (data != nullptr) ::munmap(data, size);
    if (fd >= 0) ::close(fd);
  }
};

// Copies a rectangle of logical pixels into a buffer at `scale`, each pixel
// as a scale x scale block: nearest-neighbour, so no colour is blended.
void copyScaled(const std::uint32_t* from, int fromStride, std::uint32_t* to, int toStride, const QRect& r,
                int scale) {
  // Strides count pixels, not bytes, and r must lie inside both images. At scale 2, a rectangle at
  // (3, 1) of width 2 starts at column 6 of row 2 in the target; four pixels are written there and
  // then copied to row 3.
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const std::uint32_t* src = from + static_cast<std::ptrdiff_t>(y) * fromStride + r.left();
    std::uint32_t* dst = to + static_cast<std::ptrdiff_t>(y) * scale * toStride + r.left() * scale;
    if (scale == 1) {
      std::memcpy(dst, src, static_cast<std::size_t>(r.width()) * 4);
      continue;
    }
    std::uint32_t* row = dst;
    for (int x = 0; x < r.width(); ++x) {
      for (int k = 0; k < scale; ++k) *row++ = src[x];
    }
    // The first row of the block is finished, so the other scale - 1 rows are plain copies of it.
    for (int k = 1; k < scale; ++k) {
      std::memcpy(dst + static_cast<std::ptrdiff_t>(k) * toStride, dst, static_cast<std::size_t>(r.width()) * scale * 4);
    }
  }
}

}  // namespace

// Everything the surface owns or borrows. The window, display, surface and drawing belong to
// others and are not destroyed here; the proxies made on our queue are.
struct WaylandSurface::Connection {
  QWindow* window = nullptr;
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  // The window's surface is Qt's; this wrapper sends its frame callbacks to
  // our queue rather than to Qt's.
  wl_surface* surface = nullptr;
  wl_surface* surfaceOnQueue = nullptr;
  bool damageInBuffer = false;  // wl_surface version 4 or later

  // Borrowed: commit reads it, so it must stay valid until setDrawing replaces it. The stride is
  // in pixels.
  const std::uint32_t* drawing = nullptr;
  int drawingStride = 0;
  int width = 0, height = 0;  // logical pixels
  int scale = 1;

  // Its address is the listener data of its wl_buffer, so it lives behind a unique_ptr and stays
  // put when the vector grows.
  struct Buffer {
    wl_buffer* buffer = nullptr;
    SharedMemory memory;
    // Set while the compositor may read the memory; writing then could show a half-drawn frame.
    // The release event clears it.
    bool busy = false;
    QRegion missed;  // logical rectangles that changed since it was shown
  };
  std::vector<std::unique_ptr<Buffer>> buffers;
  int buffersMade = 0;

  // This is what differs from the screen, whereas a buffer's missed region is what differs from
  // that buffer's own older contents.
  QRegion pending;  // changed since the last commit
  bool holdersChanged = false;
  // Non-null from a commit until the compositor answers it, which limits us to one commit per
  // displayed frame.
  wl_callback* frame = nullptr;
  long commits = 0;
  bool opaqueSet = false;

  struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    wl_buffer* buffer = nullptr;  // at `scale`
    int scale = 0;
    std::unique_ptr<SharedMemory> memory;
  };
  // Entries are never removed, so the index returned by makePicture stays valid.
  std::vector<Picture> pictures;
  struct Holder {
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    int picture = 0;
    int shownScale = 0;
  };
  std::vector<Holder> holders;

  // open can give up half way, hence the null checks. The subsurface goes before its surface, and
  // every proxy before the queue it is attached to. The members are destroyed after this body, so
  // shared memory is unmapped only once its wl_buffer is gone.
  ~Connection() {
    for (Holder& h : holders) {
      if (h.subsurface != nullptr) wl_subsurface_destroy(h.subsurface);
      if (h.surface != nullptr) wl_surface_destroy(h.surface);
    }
    for (Picture& p : pictures) {
      if (p.buffer != nullptr) wl_buffer_destroy(p.buffer);
    }
    for (auto& b : buffers) wl_buffer_destroy(b->buffer);
    if (frame != nullptr) wl_callback_destroy(frame);
    if (surfaceOnQueue != nullptr) wl_proxy_wrapper_destroy(surfaceOnQueue);
    if (subcompositor != nullptr) wl_subcompositor_destroy(subcompositor);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    if (registry != nullptr) wl_registry_destroy(registry);
    // Sends the destroy requests now, as the display lives on without us.
    if (display != nullptr) wl_display_flush(display);
    if (queue != nullptr) wl_event_queue_destroy(queue);
  }

  // Binds the lower of the offered version and the highest one used here: a compositor offering
  // wl_compositor 6 is bound at 4, one offering 3 at 3. Asking for more than is offered is a
  // protocol error.
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      c->compositor = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
      c->subcompositor =
          static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    }
  }
  static void globalRemove(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener{global, globalRemove};

  // Runs only when our queue is dispatched, so a buffer becomes free at the start of a commit and
  // not in the middle of one.
  static void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
  static constexpr wl_buffer_listener bufferListener{released};

  // Clearing frame is what lets the next commit through.
  static void frameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* c = static_cast<Connection*>(data);
    wl_callback_destroy(callback);
    if (c->frame == callback) c->frame = nullptr;
  }
  static constexpr wl_callback_listener frameListener{frameDone};

  // A buffer of XRGB pixels in shared memory of its own.
  wl_buffer* makeBuffer(SharedMemory& memory, int w, int h) {
    const int stride = w * 4;
    if (!memory.make(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h))) return nullptr;
    wl_shm_pool* pool = wl_shm_create_pool(shm, memory.fd, static_cast<std::int32_t>(memory.size));
    wl_buffer* b = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive in the compositor, so the pool object is not needed
    // any longer.
    wl_shm_pool_destroy(pool);
    return b;
  }

  // Returns an idle buffer, else makes one while there are fewer than kMostBuffers, else null.
  // Null also means that shared memory could not be had; the caller keeps its changes either way.
  Buffer* freeBuffer() {
    for (auto& b : buffers) {
      if (!b->busy) return b.get();
    }
    if (static_cast<int>(buffers.size()) >= kMostBuffers) return nullptr;
    auto b = std::make_unique<Buffer>();
    b->buffer = makeBuffer(b->memory, width * scale, height * scale);
    if (b->buffer == nullptr) return nullptr;
    wl_buffer_add_listener(b->buffer, &bufferListener, b.get());
    // A new buffer knows nothing yet.
    b->missed = QRegion(0, 0, width, height);
    buffers.push_back(std::move(b));
    ++buffersMade;
    return buffers.back().get();
  }

  // The wl_buffers go first, then clear unmaps their memory. Callers must mark the whole drawing
  // as pending, since nothing is left to build on.
  void dropBuffers() {
    for (auto& b : buffers) wl_buffer_destroy(b->buffer);
    buffers.clear();
  }

  // The picture's buffer at the current scale, made when first needed.
  wl_buffer* pictureBuffer(int n) {
    Picture& p = pictures[n];
    // Holders showing the same picture share this buffer. Its pixels are not rewritten once made,
    // so it needs no busy flag.
    if (p.buffer != nullptr && p.scale == scale) return p.buffer;
    if (p.buffer != nullptr) wl_buffer_destroy(p.buffer);
    // A new object each time, because make works once; assigning it unmaps the pixels of the old
    // scale.
    p.memory = std::make_unique<SharedMemory>();
    p.buffer = makeBuffer(*p.memory, p.width * scale, p.height * scale);
    p.scale = scale;
    if (p.buffer != nullptr) {
      copyScaled(p.pixels.data(), p.width, static_cast<std::uint32_t*>(p.memory->data), p.width * scale,
                 QRect(0, 0, p.width, p.height), scale);
    }
    return p.buffer;
  }

  // Shows the holder's picture at the current scale; the subsurface is
  // synchronised, so it appears with the window's next commit.
  void showPicture(Holder& h) {
    wl_surface_set_buffer_scale(h.surface, scale);
    wl_surface_attach(h.surface, pictureBuffer(h.picture), 0, 0);
    const Picture& p = pictures[h.picture];
    wl_surface_damage(h.surface, 0, 0, p.width, p.height);
    wl_surface_commit(h.surface);
    h.shownScale = scale;
    // Without this, a commit with no change in the drawing would be skipped and the picture would
    // not appear.
    holdersChanged = true;
  }

  // Follows the window's scale: new buffers, and the pictures again.
  void followScale() {
    // Buffer scales are whole numbers, so the ratio is rounded: 1.25 gives 1 and 1.5 gives 2.
    const int now = std::max(1, static_cast<int>(std::lround(window->devicePixelRatio())));
    if (now == scale) return;
    scale = now;
    dropBuffers();
    pending = QRegion(0, 0, width, height);
    for (Holder& h : holders) showPicture(h);
  }

  void commit() {
    // Handles releases and frame answers already read into our queue, without blocking. It comes
    // first because the checks below depend on frame and busy.
    wl_display_dispatch_queue_pending(display, queue);
    // A hidden window may get no frame answer for a long time. Changes stay in pending meanwhile.
    if (frame != nullptr || !window->isExposed()) return;
    followScale();
    if (pending.isEmpty() && !holdersChanged) return;
    Buffer* b = nullptr;
    // If only holders changed, no buffer is attached: the window keeps its contents and the commit
    // just applies the holders' state.
    if (!pending.isEmpty() || buffers.empty()) {
      b = freeBuffer();
      // Every buffer still with the compositor: this waits for a release.
      if (b == nullptr) return;
    }
    if (b != nullptr) {
      // Say A showed frame 1 and B shows frame 2, which changed P2. When frame 3 changes P3 and A
      // is free again, A has missed P2 and now P3, so both are copied into it, while B notes P3
      // for its next turn.
      for (auto& other : buffers) {
        if (other.get() != b) addTo(other->missed, pending);
      }
      b->missed += pending;
      auto* pixels = static_cast<std::uint32_t*>(b->memory.data);
      for (const QRect& r : b->missed) copyScaled(drawing, drawingStride, pixels, width * scale, r, scale);
      b->missed = QRegion();
      // Tells the compositor it need not draw what lies behind the window. The region stays set
      // until the size changes.
      if (!opaqueSet) {
        wl_region* all = wl_compositor_create_region(compositor);
        wl_region_add(all, 0, 0, width, height);
        wl_surface_set_opaque_region(surface, all);
        wl_region_destroy(all);
        opaqueSet = true;
      }
      // Qt may have set a scale of its own since; ours goes with our buffer.
      wl_surface_set_buffer_scale(surface, scale);
      wl_surface_attach(surface, b->buffer, 0, 0);
      b->busy = true;
      // Damage is relative to what is on screen, so it is pending and not the larger missed
      // region. Buffer damage is in scaled pixels, the older request in logical ones: at scale 2,
      // x = 10 becomes 20 only in the first.
      for (const QRect& r : pending) {
        if (damageInBuffer) {
          wl_surface_damage_buffer(surface, r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
        } else {
          wl_surface_damage(surface, r.x(), r.y(), r.width(), r.height());
        }
      }
    }
    // Must be requested before the commit it belongs to. Going through the wrapper puts the
    // callback on our queue from its creation.
    frame = wl_surface_frame(surfaceOnQueue);
    wl_callback_add_listener(frame, &frameListener, this);
    // Applies the buffer and the positions and pictures of all holders in the same frame.
    wl_surface_commit(surface);
    ++commits;
    pending = QRegion();
    holdersChanged = false;
    wl_display_flush(display);
  }
};

// Returns null if the platform is not Wayland or a needed object is absent, so the caller must
// have another way to paint. The window and the drawing must outlive the result, or the drawing be
// replaced through setDrawing.
std::unique_ptr<WaylandSurface> WaylandSurface::open(QWindow* window, const std::uint32_t* drawing, int stride,
                                                     int width, int height) {
  if (window == nullptr || QGuiApplication::platformName() != "wayland") return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return nullptr;
  auto c = std::make_unique<Connection>();
  c->window = window;
  c->display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  c->surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
  if (c->display == nullptr || c->surface == nullptr) return nullptr;
  // Our objects and their events stay on a queue of ours: Qt's dispatching
  // never calls into this unit, and ours never calls into Qt.
  c->queue = wl_display_create_queue(c->display);
  // The registry is created through a wrapper so that it is on our queue from birth, and what is
  // bound from it inherits that queue. Moving it afterwards could let an event slip into the
  // default queue.
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(c->display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), c->queue);
  c->registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  wl_registry_add_listener(c->registry, &Connection::registryListener, c.get());
  // Blocks until the compositor has announced its globals; before that the three pointers checked
  // next are still null.
  if (wl_display_roundtrip_queue(c->display, c->queue) < 0) return nullptr;
  if (c->compositor == nullptr || c->shm == nullptr || c->subcompositor == nullptr) return nullptr;
  c->surfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(c->surface));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(c->surfaceOnQueue), c->queue);
  // The version is that of Qt's surface, which may differ from the one bound here.
  c->damageInBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(c->surface)) >= 4;
  c->drawing = drawing;
  c->drawingStride = stride;
  c->width = width;
  c->height = height;
  c->scale = std::max(1, static_cast<int>(std::lround(window->devicePixelRatio())));
  c->pending = QRegion(0, 0, width, height);
  return std::unique_ptr<WaylandSurface>(new WaylandSurface(std::move(c)));
}

WaylandSurface::WaylandSurface(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
// Defined here because deleting the Connection needs its complete type.
WaylandSurface::~WaylandSurface() = default;

// Needed whenever the image moves in memory, even at the same size. Then the buffers are kept and
// refilled; a new size makes them useless.
void WaylandSurface::setDrawing(const std::uint32_t* drawing, int stride, int width, int height) {
  const bool resized = width != c_->width || height != c_->height;
  c_->drawing = drawing;
  c_->drawingStride = stride;
  c_->width = width;
  c_->height = height;
  if (resized) {
    c_->dropBuffers();
    c_->opaqueSet = false;
  }
  c_->pending = QRegion(0, 0, width, height);
}

// Only marks the rectangle; the pixels are read at commit. Clipping keeps the copy inside the
// image: x = -10 with width 30 becomes x = 0 with width 20.
void WaylandSurface::show(int x, int y, int width, int height) {
  const QRect r = QRect(x, y, width, height).intersected(QRect(0, 0, c_->width, c_->height));
  if (!r.isEmpty()) addTo(c_->pending, r);
}

// Copies the pixels, so the caller may free its own, and keeps them unscaled so that a later scale
// can be served. The stride is in pixels.
int WaylandSurface::makePicture(const std::uint32_t* pixels, int stride, int width, int height) {
  Connection::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(&p.pixels[static_cast<std::size_t>(y) * width], pixels + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<std::size_t>(width) * 4);
  }
  c_->pictures.push_back(std::move(p));
  return static_cast<int>(c_->pictures.size()) - 1;
}

// A new subsurface starts on top of its siblings, so later holders cover earlier ones. The index
// returned is what moveHolder and changePicture expect.
int WaylandSurface::addHolder(int x, int y, int picture) {
  assert(picture >= 0 && picture < static_cast<int>(c_->pictures.size()) && "a holder shows a picture made here");
  Connection::Holder h;
  h.surface = wl_compositor_create_surface(c_->compositor);
  h.subsurface = wl_subcompositor_get_subsurface(c_->subcompositor, h.surface, c_->surface);
  // The pointer goes through a picture to the window, which routes it.
  wl_region* none = wl_compositor_create_region(c_->compositor);
  wl_surface_set_input_region(h.surface, none);
  wl_region_destroy(none);
  wl_subsurface_set_position(h.subsurface, x, y);
  h.picture = picture;
  c_->holders.push_back(h);
  c_->showPicture(c_->holders.back());
  return static_cast<int>(c_->holders.size()) - 1;
}

// No pixels are sent. The position belongs to the window's pending state and takes effect at its
// next commit.
void WaylandSurface::moveHolder(int holder, int x, int y) {
  wl_subsurface_set_position(c_->holders[holder].subsurface, x, y);
  c_->holdersChanged = true;
}

void WaylandSurface::changePicture(int holder, int picture) {
  assert(picture >= 0 && picture < static_cast<int>(c_->pictures.size()) && "a holder shows a picture made here");
  Connection::Holder& h = c_->holders[holder];
  // Showing the same picture again would cost a commit with nothing new in it.
  if (h.picture == picture) return;
  h.picture = picture;
  c_->showPicture(h);
}

// May do nothing while a frame is unanswered or the buffers are busy, so it has to be called again
// later for the changes to appear.
void WaylandSurface::flush() { c_->commit(); }

int WaylandSurface::scale() const { return c_->scale; }
// Counts buffers over the whole lifetime, dropped ones included, but not those of pictures.
int WaylandSurface::buffersMade() const { return c_->buffersMade; }
long WaylandSurface::commits() const { return c_->commits; }

}  // namespace gribolin

#else  // without the Wayland client library

namespace gribolin {

// Empty, but complete, so that the unique_ptr to it can be destroyed.
struct WaylandSurface::Connection {};

// Always null, so the members below are never reached through it and exist only to let callers
// link.
std::unique_ptr<WaylandSurface> WaylandSurface::open(QWindow*, const std::uint32_t*, int, int, int) {
  return nullptr;
}
WaylandSurface::WaylandSurface(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
WaylandSurface::~WaylandSurface() = default;
void WaylandSurface::setDrawing(const std::uint32_t*, int, int, int) {}
void WaylandSurface::show(int, int, int, int) {}
int WaylandSurface::makePicture(const std::uint32_t*, int, int, int) { return 0; }
int WaylandSurface::addHolder(int, int, int) { return 0; }
void WaylandSurface::moveHolder(int, int, int) {}
void WaylandSurface::changePicture(int, int) {}
void WaylandSurface::flush() {}
int WaylandSurface::scale() const { return 1; }
int WaylandSurface::buffersMade() const { return 0; }
long WaylandSurface::commits() const { return 0; }

}  // namespace gribolin

#endif
