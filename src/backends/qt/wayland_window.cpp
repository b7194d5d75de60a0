#include "backends/qt/wayland_window.h"

#ifdef GRIBOLIN_HAVE_WAYLAND

#include <QRect>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include "idle-inhibit-client.h"
#include "viewporter-client.h"
#include "xdg-shell-client.h"

namespace gribolin {

namespace {

// Lists of many small rectangles (ten stars a frame for minutes while the
// compositor shows nothing) are merged into their bounding box.  Below
// that they are kept as they come: compose() copies each pixel once however
// they overlap, and the bounding box of a frame's stars and heads would be
// most of the screen.
constexpr std::size_t kMostRectangles = 256;
// Two buffers: the compositor keeps the one it shows until the next
// arrives, and we fill the other.  Should both be with it, the frame's
// changes wait for the next flush rather than take 8 MB more.
constexpr int kMostBuffers = 2;

using Rectangles = std::vector<QRect>;

void addTo(Rectangles& list, const Rectangles& more) {
  list.insert(list.end(), more.begin(), more.end());
  if (list.size() <= kMostRectangles) return;
  QRect all;
  for (const QRect& r : list) all |= r;
  list.assign(1, all);
}

// Shared memory for the compositor: an anonymous file mapped here.
struct SharedMemory {
  void* data = nullptr;
  std::size_t size = 0;
  int fd = -1;
  bool make(std::size_t bytes) {
    fd = ::memfd_create("gribolin", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    data = p;
    size = bytes;
    return true;
  }
  ~SharedMemory() {
    if (data != nullptr) ::munmap(data, size);
    if (fd >= 0) ::close(fd);
  }
};

// How logical pixels lie on a buffer of `bufferWidth` x `bufferHeight`:
// buffer pixel X shows logical pixel X * width / bufferWidth, rounded down.
// At a whole scale each logical pixel is a square block; at 1.5 they are
// one and two pixels wide in turn.  Either way each buffer pixel is one
// logical pixel's colour, never a blend.
struct Mapping {
  int width = 1, height = 1;              // logical
  int bufferWidth = 1, bufferHeight = 1;  // buffer pixels
  // The first buffer column or row of logical column or row `l`.
  int x(int l) const { return static_cast<int>((static_cast<long long>(l) * bufferWidth + width - 1) / width); }
  int y(int l) const { return static_cast<int>((static_cast<long long>(l) * bufferHeight + height - 1) / height); }
  QRect toBuffer(const QRect& r) const {
    return QRect(QPoint(x(r.left()), y(r.top())), QPoint(x(r.right() + 1) - 1, y(r.bottom() + 1) - 1));
  }
};

}  // namespace

struct WaylandWindow::Connection {
  WaylandInput* input = nullptr;
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  wl_seat* seat = nullptr;
  zwp_idle_inhibit_manager_v1* idleManager = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* shellSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zwp_idle_inhibitor_v1* inhibitor = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  bool damageInBuffer = false;  // wl_surface version 4 or later
  bool configured = false;
  bool closed = false;
  // The pointer: where it is over the window, and whether it is shown there.
  double pointerX = 0, pointerY = 0;
  std::uint32_t enterSerial = 0;
  bool pointerInside = false;
  bool cursorHidden = false;
  std::chrono::steady_clock::time_point lastPump;

  const std::uint32_t* drawing = nullptr;
  int drawingStride = 0;
  int width = 0, height = 0;  // logical pixels
  int scale = 1;              // Qt's, a whole number
  int bufferScale = 1;        // told to the compositor
  Mapping map;
  // The output's own pixels, and the means to show more of them than a
  // whole scale gives.
  wl_output* output = nullptr;
  int modeWidth = 0, modeHeight = 0;
  int outputScale = 0;  // 0 until the output tells it
  wp_viewporter* viewporter = nullptr;
  wp_viewport* viewport = nullptr;

  struct Buffer {
    wl_buffer* buffer = nullptr;
    SharedMemory memory;
    bool busy = false;
    Rectangles missed;  // logical rectangles that changed since it was shown
  };
  std::vector<std::unique_ptr<Buffer>> buffers;

  // Changed since the last commit, and what the compositor is told: one
  // rectangle for each moved picture (where it was and where it is)
  // rather than the many pieces of their union.  A compositor told too many
  // rectangles repaints their bounding box, most of the screen.
  Rectangles pending;
  wl_callback* frame = nullptr;
  long commits = 0;
  bool opaqueSet = false;

  struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
  };
  std::vector<Picture> pictures;
  struct Holder {
    QRect at;  // logical pixels
    int picture = 0;
  };
  std::vector<Holder> holders;

  ~Connection() {
    // Closing the connection ends every object of ours in the compositor
    // at once: the window, its buffers and the idle inhibitor.
    if (display != nullptr) wl_display_disconnect(display);
  }

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      c->compositor = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
      c->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
      xdg_wm_base_add_listener(c->shell, &shellListener, c);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c->seat == nullptr) {
      c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      wl_seat_add_listener(c->seat, &seatListener, c);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
      c->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && c->output == nullptr) {
      c->output = static_cast<wl_output*>(
          wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 2)));
      wl_output_add_listener(c->output, &outputListener, c);
    } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
      c->idleManager = static_cast<zwp_idle_inhibit_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
  }
  static void globalRemove(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener{global, globalRemove};

  // The output's current mode: its size in pixels.
  static void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             const char*, const char*, std::int32_t) {}
  static void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
    auto* c = static_cast<Connection*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    c->modeWidth = w;
    c->modeHeight = h;
  }
  static void outputDone(void*, wl_output*) {}
  // Whole scales only: a fractional one is told rounded up.
  static void outputScaleChanged(void* data, wl_output*, std::int32_t scale) {
    static_cast<Connection*>(data)->outputScale = std::max(1, static_cast<int>(scale));
  }
  static constexpr wl_output_listener outputListener{outputGeometry,     outputMode, outputDone,
                                                     outputScaleChanged, nullptr,    nullptr};

  // The shell's ping, configure and close.
  static void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
  static constexpr xdg_wm_base_listener shellListener{ping};
  static void configure(void* data, xdg_surface* shellSurface, std::uint32_t serial) {
    xdg_surface_ack_configure(shellSurface, serial);
    static_cast<Connection*>(data)->configured = true;
  }
  static constexpr xdg_surface_listener shellSurfaceListener{configure};
  static void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
  static void toplevelClose(void* data, xdg_toplevel*) { static_cast<Connection*>(data)->closed = true; }
  // Bound at version 1: the events of later versions never come.
  static constexpr xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr, nullptr};

  // The seat: a pointer and a keyboard as the compositor offers them.
  static void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* c = static_cast<Connection*>(data);
    const bool hasPointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool hasKeyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasPointer && c->pointer == nullptr) {
      c->pointer = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(c->pointer, &pointerListener, c);
    } else if (!hasPointer && c->pointer != nullptr) {
      wl_pointer_destroy(c->pointer);
      c->pointer = nullptr;
      c->pointerInside = false;
    }
    if (hasKeyboard && c->keyboard == nullptr) {
      c->keyboard = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(c->keyboard, &keyboardListener, c);
    } else if (!hasKeyboard && c->keyboard != nullptr) {
      wl_keyboard_destroy(c->keyboard);
      c->keyboard = nullptr;
    }
  }
  static void seatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener seatListener{capabilities, seatName};

  void showCursor() {
    if (pointer == nullptr || !pointerInside || !cursorHidden) return;
    // No cursor surface: nothing is shown over the window.
    wl_pointer_set_cursor(pointer, enterSerial, nullptr, 0, 0);
  }
  // As Qt reports a pointer: coming in is no move; moves and buttons are.
  static void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* c = static_cast<Connection*>(data);
    c->enterSerial = serial;
    c->pointerInside = true;
    c->pointerX = wl_fixed_to_double(x);
    c->pointerY = wl_fixed_to_double(y);
    c->showCursor();
  }
  static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Connection*>(data)->pointerInside = false;
  }
  static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* c = static_cast<Connection*>(data);
    c->pointerX = wl_fixed_to_double(x);
    c->pointerY = wl_fixed_to_double(y);
    if (c->input != nullptr) c->input->pointerMoved(c->pointerX, c->pointerY);
  }
  static void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    auto* c = static_cast<Connection*>(data);
    if (c->input == nullptr) return;
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
      c->input->buttonPressed(c->pointerX, c->pointerY);
    } else {
      c->input->buttonReleased(c->pointerX, c->pointerY);
    }
  }
  static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static constexpr wl_pointer_listener pointerListener{enter,   leave,   motion,  button,  axis,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr};

  static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); }
  static void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    auto* c = static_cast<Connection*>(data);
    if (c->input != nullptr && state == WL_KEYBOARD_KEY_STATE_PRESSED) c->input->keyPressed();
  }
  static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t) {}
  static constexpr wl_keyboard_listener keyboardListener{keymap, keyboardEnter, keyboardLeave, key, modifiers, nullptr};

  // Reads what the compositor sent, without waiting, and handles it.
  void pump() {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
    }
    wl_display_dispatch_pending(display);
  }

  static void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
  static constexpr wl_buffer_listener bufferListener{released};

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
    wl_shm_pool_destroy(pool);
    return b;
  }

  Buffer* freeBuffer() {
    for (auto& b : buffers) {
      if (!b->busy) return b.get();
    }
    if (static_cast<int>(buffers.size()) >= kMostBuffers) return nullptr;
    auto b = std::make_unique<Buffer>();
    b->buffer = makeBuffer(b->memory, map.bufferWidth, map.bufferHeight);
    if (b->buffer == nullptr) return nullptr;
    wl_buffer_add_listener(b->buffer, &bufferListener, b.get());
    // A new buffer knows nothing yet.
    b->missed.assign(1, QRect(0, 0, width, height));
    buffers.push_back(std::move(b));
    return buffers.back().get();
  }

  void dropBuffers() {
    for (auto& b : buffers) wl_buffer_destroy(b->buffer);
    buffers.clear();
  }

  // Composes part of the window into a buffer: the drawing where no picture
  // covers it (pictures are opaque), and the pictures over it in their
  // order.  Each pixel once, however often the rectangles overlap: a moved
  // head's last three places overlap almost wholly.  Band by band, so that
  // nothing is allocated: where no rectangle or picture begins or ends, the
  // rows are alike, so the rectangles' spans are merged once for the band,
  // cut where a picture begins or ends, and each piece copied row by row
  // from whatever is on top of it.
  void compose(std::uint32_t* pixels, const Rectangles& rectangles) {
    const QRect window(0, 0, width, height);
    composing.clear();
    for (const QRect& r : rectangles) {
      const QRect inside = r.intersected(window);
      if (!inside.isEmpty()) composing.push_back(inside);
    }
    std::sort(composing.begin(), composing.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    // A sweep down the rows: `active` holds the rectangles on row y.
    active.clear();
    std::size_t next = 0;
    int y = 0;
    while (next < composing.size() || !active.empty()) {
      if (active.empty()) y = std::max(y, composing[next].top());
      while (next < composing.size() && composing[next].top() <= y) active.push_back(composing[next++]);
      int end = next < composing.size() ? composing[next].top() : height;
      for (const QRect& r : active) end = std::min(end, r.bottom() + 1);
      for (const Holder& h : holders) {
        if (h.at.top() > y) end = std::min(end, h.at.top());
        if (h.at.bottom() >= y) end = std::min(end, h.at.bottom() + 1);
      }
      composeBand(pixels, y, end);
      y = end;
      active.erase(std::remove_if(active.begin(), active.end(), [y](const QRect& r) { return r.bottom() < y; }),
                   active.end());
    }
  }

  // Rows top..end-1 of the rectangles in `active`, where each of them, and
  // each picture, covers either all of these rows or none.
  void composeBand(std::uint32_t* pixels, int top, int end) {
    spans.clear();
    for (const QRect& r : active) spans.emplace_back(r.left(), r.right() + 1);
    std::sort(spans.begin(), spans.end());
    cuts.clear();
    for (const Holder& h : holders) {
      if (h.at.top() > top || h.at.bottom() < top) continue;
      cuts.push_back(h.at.left());
      cuts.push_back(h.at.right() + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    pieces.clear();
    std::size_t i = 0;
    while (i < spans.size()) {
      // Spans that overlap or touch are one.
      int from = spans[i].first;
      int to = spans[i].second;
      for (++i; i < spans.size() && spans[i].first <= to; ++i) to = std::max(to, spans[i].second);
      // Pieces between the pictures' edges, each from what is on top.
      auto cut = cuts.begin();
      while (from < to) {
        while (cut != cuts.end() && *cut <= from) ++cut;
        const int pieceEnd = cut != cuts.end() ? std::min(*cut, to) : to;
        pieces.push_back({from, pieceEnd, map.x(from), map.x(pieceEnd), topmostAt(from, top)});
        from = pieceEnd;
      }
    }
    for (int y = top; y < end; ++y) {
      const int first = map.y(y), last = map.y(y + 1);
      if (first >= last) continue;
      for (const Piece& piece : pieces) copySpan(pixels, sourceAt(piece, y), first, last, piece);
    }
  }

  // Logical pixels from..end-1 of a row, the buffer columns left..right-1
  // that show them, and the holder on top of them (-1: none, so the drawing).
  struct Piece {
    int from, end, left, right, holder;
  };

  // The topmost holder over logical pixel (x, y), or -1.
  int topmostAt(int x, int y) const {
    for (auto h = holders.rbegin(); h != holders.rend(); ++h) {
      if (h->at.contains(x, y)) return static_cast<int>(holders.rend() - h) - 1;
    }
    return -1;
  }

  // The first pixel of `piece` on row y, in its source.
  const std::uint32_t* sourceAt(const Piece& piece, int y) const {
    if (piece.holder < 0) return drawing + static_cast<std::ptrdiff_t>(y) * drawingStride + piece.from;
    const Holder& h = holders[static_cast<std::size_t>(piece.holder)];
    const Picture& p = pictures[h.picture];
    return p.pixels.data() + static_cast<std::ptrdiff_t>(y - h.at.y()) * p.width + (piece.from - h.at.x());
  }

  // A piece of a logical row, its first pixel at `source`, into buffer rows
  // first..last-1, nearest-neighbour.
  void copySpan(std::uint32_t* pixels, const std::uint32_t* source, int first, int last, const Piece& piece) const {
    if (piece.left >= piece.right) return;
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(first) * map.bufferWidth + piece.left;
    const auto bytes = static_cast<std::size_t>(piece.right - piece.left) * 4;
    if (map.bufferWidth == map.width) {
      std::memcpy(row, source, bytes);
    } else {
      std::uint32_t* to = row;
      for (int x = piece.left; x < piece.right; ++x) {
        *to++ = source[static_cast<long long>(x) * map.width / map.bufferWidth - piece.from];
      }
    }
    // The other buffer rows of the same logical row.
    for (int below = first + 1; below < last; ++below) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(below - first) * map.bufferWidth, row, bytes);
    }
  }

  // compose()'s working lists, kept so that a frame allocates nothing.
  Rectangles composing, active;
  std::vector<std::pair<int, int>> spans;
  std::vector<int> cuts;
  std::vector<Piece> pieces;

  void addDamage(const QRect& r) {
    const QRect clipped = r.intersected(QRect(0, 0, width, height));
    if (clipped.isEmpty()) return;
    addTo(pending, {clipped});
  }

  // The buffers for Qt's whole scale `now`.  Where the output has more
  // pixels than that scale gives (a fractional scale, which the compositor
  // tells its clients rounded up), the buffers have the output's own
  // pixels and the compositor is asked to show them at the window's size,
  // so that it scales nothing again.
  void followScale(int now) {
    Mapping next{width, height, width * now, height * now};
    const bool fractional = viewporter != nullptr && modeWidth > 0 && modeHeight > 0 && modeWidth != width * now;
    if (fractional) {
      next.bufferWidth = modeWidth;
      next.bufferHeight = modeHeight;
    }
    if (now == scale && next.bufferWidth == map.bufferWidth && next.bufferHeight == map.bufferHeight) return;
    scale = now;
    map = next;
    bufferScale = fractional ? 1 : now;
    if (viewporter != nullptr && viewport == nullptr) viewport = wp_viewporter_get_viewport(viewporter, surface);
    if (viewport != nullptr) {
      if (fractional) {
        wp_viewport_set_destination(viewport, width, height);
      } else {
        wp_viewport_set_destination(viewport, -1, -1);
      }
    }
    dropBuffers();
    addDamage(QRect(0, 0, width, height));
  }

  void commit() {
    if (frame != nullptr || !configured || pending.empty()) return;
    // The output may have a new scale or mode since.
    if (outputScale > 0) followScale(outputScale);
    Buffer* b = freeBuffer();
    // Every buffer still with the compositor: this waits for a release.
    if (b == nullptr) return;
    {
      for (auto& other : buffers) {
        if (other.get() != b) addTo(other->missed, pending);
      }
      addTo(b->missed, pending);
      auto* pixels = static_cast<std::uint32_t*>(b->memory.data);
      compose(pixels, b->missed);
      b->missed.clear();
      if (!opaqueSet) {
        wl_region* all = wl_compositor_create_region(compositor);
        wl_region_add(all, 0, 0, width, height);
        wl_surface_set_opaque_region(surface, all);
        wl_region_destroy(all);
        opaqueSet = true;
      }
      wl_surface_set_buffer_scale(surface, bufferScale);
      wl_surface_attach(surface, b->buffer, 0, 0);
      b->busy = true;
      for (const QRect& r : pending) {
        if (damageInBuffer) {
          const QRect d = map.toBuffer(r);
          wl_surface_damage_buffer(surface, d.x(), d.y(), d.width(), d.height());
        } else {
          wl_surface_damage(surface, r.x(), r.y(), r.width(), r.height());
        }
      }
    }
    frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &frameListener, this);
    wl_surface_commit(surface);
    ++commits;
    pending.clear();
    wl_display_flush(display);
  }
};

std::unique_ptr<WaylandWindow> WaylandWindow::open(const WaylandWindowDesign& design, WaylandInput* input) {
  auto c = std::make_unique<Connection>();
  c->input = input;
  // A connection of our own: its events are read and handled in pump(),
  // without the toolkit's reader thread waking the event loop for each.
  c->display = wl_display_connect(nullptr);
  if (c->display == nullptr) return nullptr;
  c->registry = wl_display_get_registry(c->display);
  wl_registry_add_listener(c->registry, &Connection::registryListener, c.get());
  if (wl_display_roundtrip(c->display) < 0) return nullptr;
  if (c->compositor == nullptr || c->shm == nullptr || c->shell == nullptr) return nullptr;
  c->surface = wl_compositor_create_surface(c->compositor);
  c->damageInBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(c->surface)) >= 4;
  c->shellSurface = xdg_wm_base_get_xdg_surface(c->shell, c->surface);
  xdg_surface_add_listener(c->shellSurface, &Connection::shellSurfaceListener, c.get());
  c->toplevel = xdg_surface_get_toplevel(c->shellSurface);
  xdg_toplevel_add_listener(c->toplevel, &Connection::toplevelListener, c.get());
  xdg_toplevel_set_title(c->toplevel, design.title.c_str());
  xdg_toplevel_set_app_id(c->toplevel, design.appId.c_str());
  xdg_toplevel_set_fullscreen(c->toplevel, nullptr);
  wl_surface_commit(c->surface);
  // The first configure comes before any buffer may be shown.
  for (int i = 0; i < 100 && !c->configured; ++i) {
    if (wl_display_roundtrip(c->display) < 0) return nullptr;
  }
  if (!c->configured) return nullptr;
  c->drawing = design.drawing;
  c->drawingStride = design.stride;
  c->width = design.width;
  c->height = design.height;
  c->scale = 0;
  c->followScale(std::max(1, design.scale));
  return std::unique_ptr<WaylandWindow>(new WaylandWindow(std::move(c)));
}

WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
WaylandWindow::~WaylandWindow() = default;

void WaylandWindow::setDrawing(const std::uint32_t* drawing, int stride, int width, int height) {
  const bool resized = width != c_->width || height != c_->height;
  c_->drawing = drawing;
  c_->drawingStride = stride;
  c_->width = width;
  c_->height = height;
  if (resized) {
    // New buffers at the new size.
    const int scale = c_->scale;
    c_->scale = 0;
    c_->followScale(scale);
    c_->opaqueSet = false;
  }
  c_->addDamage(QRect(0, 0, width, height));
}

void WaylandWindow::show(int x, int y, int width, int height) { c_->addDamage(QRect(x, y, width, height)); }

int WaylandWindow::makePicture(const std::uint32_t* pixels, int stride, int width, int height) {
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

int WaylandWindow::addHolder(int x, int y, int picture) {
  assert(picture >= 0 && picture < static_cast<int>(c_->pictures.size()) && "a holder shows a picture made here");
  const Connection::Picture& p = c_->pictures[picture];
  c_->holders.push_back({QRect(x, y, p.width, p.height), picture});
  c_->addDamage(c_->holders.back().at);
  return static_cast<int>(c_->holders.size()) - 1;
}

void WaylandWindow::moveHolder(int holder, int x, int y) {
  Connection::Holder& h = c_->holders[holder];
  if (h.at.topLeft() == QPoint(x, y)) return;
  const QRect was = h.at;
  h.at.moveTo(x, y);
  // What it uncovers and what it covers, as one rectangle when they meet.
  if (was.intersects(h.at)) {
    c_->addDamage(was.united(h.at));
  } else {
    c_->addDamage(was);
    c_->addDamage(h.at);
  }
}

void WaylandWindow::changePicture(int holder, int picture) {
  assert(picture >= 0 && picture < static_cast<int>(c_->pictures.size()) && "a holder shows a picture made here");
  Connection::Holder& h = c_->holders[holder];
  if (h.picture == picture) return;
  const Connection::Picture& p = c_->pictures[picture];
  const QRect was = h.at;
  h.picture = picture;
  h.at.setSize(QSize(p.width, p.height));
  c_->addDamage(was.united(h.at));
}

void WaylandWindow::flush() {
  // Reading costs a system call: at most once a millisecond in the many
  // yields of a frame.  A commit waiting for the compositor's frame is
  // then at most that late.
  const auto now = std::chrono::steady_clock::now();
  if (now - c_->lastPump >= std::chrono::milliseconds(1)) {
    c_->lastPump = now;
    c_->pump();
  }
  c_->commit();
}

void WaylandWindow::handleInput() { c_->pump(); }

void WaylandWindow::setCursorHidden(bool hidden) {
  // Shown again, it shows as soon as it enters another surface: ours draws
  // no cursor image of its own.
  c_->cursorHidden = hidden;
  c_->showCursor();
  wl_display_flush(c_->display);
}

bool WaylandWindow::setIdleInhibited(bool inhibited) {
  if (c_->idleManager == nullptr) return false;
  if (inhibited && c_->inhibitor == nullptr) {
    c_->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(c_->idleManager, c_->surface);
  } else if (!inhibited && c_->inhibitor != nullptr) {
    zwp_idle_inhibitor_v1_destroy(c_->inhibitor);
    c_->inhibitor = nullptr;
  }
  wl_display_flush(c_->display);
  return true;
}

long WaylandWindow::commits() const { return c_->commits; }

}  // namespace gribolin

#else  // without the Wayland client library

namespace gribolin {

struct WaylandWindow::Connection {};

std::unique_ptr<WaylandWindow> WaylandWindow::open(const WaylandWindowDesign&, WaylandInput*) { return nullptr; }
WaylandWindow::WaylandWindow(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
WaylandWindow::~WaylandWindow() = default;
void WaylandWindow::setDrawing(const std::uint32_t*, int, int, int) {}
void WaylandWindow::show(int, int, int, int) {}
int WaylandWindow::makePicture(const std::uint32_t*, int, int, int) { return 0; }
int WaylandWindow::addHolder(int, int, int) { return 0; }
void WaylandWindow::moveHolder(int, int, int) {}
void WaylandWindow::changePicture(int, int) {}
void WaylandWindow::flush() {}
void WaylandWindow::handleInput() {}
void WaylandWindow::setCursorHidden(bool) {}
bool WaylandWindow::setIdleInhibited(bool) { return false; }
long WaylandWindow::commits() const { return 0; }

}  // namespace gribolin

#endif
