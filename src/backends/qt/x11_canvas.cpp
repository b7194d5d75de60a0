#include "backends/qt/x11_canvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#if defined(GRIBOLIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace gribolin {

#if defined(GRIBOLIN_HAVE_XCB)

struct X11Canvas::Server {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  // Pixmaps and the GC are made on the root: the window may come and go.
  xcb_window_t root = 0;
  std::uint8_t depth = 0;
  // Copies and fills: no exposure notices, which nobody here would read.
  xcb_gcontext_t gc = 0;
  // Fills through a mask, as a stipple: the server takes a stipple as it is,
  // where a clip mask would be made into a region at every change, and the
  // fill then done box by box.
  xcb_gcontext_t textGc = 0;
  bool masks = false;  // whether the server takes our bit layout for masks
  // What textGc holds now, so that only what changes is sent.
  std::uint32_t textMask = 0, textForeground = 0;
  int textX = 0, textY = 0;
  // Single pixels: a pair of GCs a colour, one for the kept drawing and one
  // for the window, so that no colour is sent again and no GC is checked
  // again by the server for another drawable.  The least recently used
  // pair takes a new colour.
  struct PointGcs {
    std::uint32_t pixel = 0;
    xcb_gcontext_t kept = 0, window = 0;
    unsigned lastUsed = 0;
  };
  std::vector<PointGcs> pointGcs;
  unsigned pointUses = 0;
  // The largest PutImage the server takes, in bytes.
  std::size_t maxRequest = 0;
  std::vector<std::uint32_t> pixmaps;
};

namespace {

// Whether the server takes this machine's 32-bit words as pixels of `depth`.
bool wordsArePixels(const xcb_setup_t* setup, std::uint8_t depth) {
  const std::uint16_t probe = 1;
  const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  const std::uint8_t order = littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != order) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem != 0; xcb_format_next(&f)) {
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
  }
  return false;
}

using Area = X11Canvas::Area;

bool isEmpty(const Area& a) { return a.left >= a.right || a.top >= a.bottom; }

Area intersection(const Area& a, const Area& b) {
  return Area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Appends the parts of `a` outside `b`: up to four, above, below, left and right.
void subtract(const Area& a, const Area& b, std::vector<Area>& out) {
  const Area in = intersection(a, b);
  if (isEmpty(in)) {
    if (!isEmpty(a)) out.push_back(a);
    return;
  }
  if (a.top < in.top) out.push_back(Area{a.left, a.top, a.right, in.top});
  if (in.bottom < a.bottom) out.push_back(Area{a.left, in.bottom, a.right, a.bottom});
  if (a.left < in.left) out.push_back(Area{a.left, in.top, in.left, in.bottom});
  if (in.right < a.right) out.push_back(Area{in.right, in.top, a.right, in.bottom});
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (auto s = xcb_setup_roots_iterator(setup); s.rem != 0; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem != 0; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == id) return v.data;
      }
    }
  }
  return nullptr;
}

// Sends `height` rows of `rowBytes` bytes, each `stride` bytes after the one
// before, as an image at (x, y) in `drawable`: as many rows a request as the
// server takes.
void putRows(xcb_connection_t* c, std::size_t maxRequest, xcb_drawable_t drawable, xcb_gcontext_t gc,
             std::uint8_t depth, int x, int y, int width, int height, const std::uint8_t* first, std::size_t stride,
             std::size_t rowBytes) {
  const std::size_t header = sizeof(xcb_put_image_request_t);
  const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, (maxRequest - header) / rowBytes));
  std::vector<std::uint8_t> band;
  for (int row = 0; row < height; row += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, height - row);
    const std::uint8_t* data = first + static_cast<std::size_t>(row) * stride;
    // Rows not next to one another in the image go through a copy.
    if (stride != rowBytes && rows > 1) {
      band.resize(static_cast<std::size_t>(rows) * rowBytes);
      for (int r = 0; r < rows; ++r)
        std::copy_n(data + static_cast<std::size_t>(r) * stride, rowBytes, &band[r * rowBytes]);
      data = band.data();
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + row), 0,
                  depth, static_cast<std::uint32_t>(static_cast<std::size_t>(rows) * rowBytes), data);
  }
}

}  // namespace

std::unique_ptr<X11Canvas> X11Canvas::open(xcb_connection_t* connection, std::uint32_t window, int width, int height) {
  if (connection == nullptr || window == 0 || xcb_connection_has_error(connection) != 0) return nullptr;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  const std::uint8_t depth = geometry != nullptr ? geometry->depth : 0;
  const xcb_window_t root = geometry != nullptr ? geometry->root : 0;
  const xcb_visualtype_t* visual =
      attributes != nullptr ? findVisual(xcb_get_setup(connection), attributes->visual) : nullptr;
  std::free(geometry);
  std::free(attributes);
  const bool usable = (depth == 24 || depth == 32) && visual != nullptr &&
                      visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
                      visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff &&
                      wordsArePixels(xcb_get_setup(connection), depth);
  if (!usable) return nullptr;
  auto server = std::make_unique<Server>();
  server->connection = connection;
  server->window = window;
  server->root = root;
  server->depth = depth;
  server->maxRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
  server->gc = xcb_generate_id(connection);
  const std::uint32_t values[] = {0 /* foreground: black */, 0 /* no graphics exposures */};
  xcb_create_gc(connection, server->gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
  server->textGc = xcb_generate_id(connection);
  const std::uint32_t stippled[] = {0, XCB_FILL_STYLE_STIPPLED, 0};
  xcb_create_gc(connection, server->textGc, window, XCB_GC_FOREGROUND | XCB_GC_FILL_STYLE | XCB_GC_GRAPHICS_EXPOSURES,
                stippled);
  const xcb_setup_t* setup = xcb_get_setup(connection);
  bool onePixelABit = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem != 0; xcb_format_next(&f)) {
    if (f.data->depth == 1) onePixelABit = f.data->bits_per_pixel == 1 && f.data->scanline_pad == 32;
  }
  server->masks = onePixelABit && setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                  (setup->bitmap_format_scanline_unit == 8 || setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
  std::unique_ptr<X11Canvas> canvas(new X11Canvas(std::move(server), 0, 0));
  canvas->resize(width, height);
  return canvas;
}

X11Canvas::X11Canvas(std::unique_ptr<Server> server, int width, int height)
    : server_(std::move(server)), width_(width), height_(height) {}

X11Canvas::~X11Canvas() {
  xcb_connection_t* c = server_->connection;
  if (xcb_connection_has_error(c) != 0) return;
  for (std::uint32_t p : server_->pixmaps) xcb_free_pixmap(c, p);
  if (kept_ != 0) xcb_free_pixmap(c, kept_);
  xcb_free_gc(c, server_->gc);
  xcb_free_gc(c, server_->textGc);
  for (const auto& g : server_->pointGcs) {
    xcb_free_gc(c, g.kept);
    xcb_free_gc(c, g.window);
  }
  xcb_flush(c);
}

void X11Canvas::resize(int width, int height) {
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  pointsIntoKept();
  xcb_connection_t* c = server_->connection;
  const xcb_pixmap_t fresh = xcb_generate_id(c);
  xcb_create_pixmap(c, server_->depth, fresh, server_->root, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height));
  const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  xcb_poly_fill_rectangle(c, fresh, server_->gc, 1, &all);
  if (kept_ != 0) {
    xcb_copy_area(c, kept_, fresh, server_->gc, 0, 0, 0, 0, static_cast<std::uint16_t>(std::min(width, width_)),
                  static_cast<std::uint16_t>(std::min(height, height_)));
    xcb_free_pixmap(c, kept_);
  }
  kept_ = fresh;
  width_ = width;
  height_ = height;
  pending_ = true;
}

void X11Canvas::upload(std::uint32_t drawable, const std::uint32_t* pixels, int stride, int x, int y, int width,
                       int height) {
  if (width <= 0 || height <= 0) return;
  const auto* first = reinterpret_cast<const std::uint8_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride + x);
  putRows(server_->connection, server_->maxRequest, drawable, server_->gc, server_->depth, x, y, width, height, first,
          static_cast<std::size_t>(stride) * 4, static_cast<std::size_t>(width) * 4);
  pending_ = true;
}

void X11Canvas::put(const std::uint32_t* pixels, int stride, int x, int y, int width, int height) {
  // The part inside the kept drawing only.
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(width_, x + width), bottom = std::min(height_, y + height);
  pointsIntoKept();
  upload(kept_, pixels, stride, left, top, right - left, bottom - top);
  outOfDate(Area{left, top, right, bottom});
}

void X11Canvas::point(int x, int y, std::uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  points_.push_back(Point{x, y, (server_->depth == 32 ? 0xff000000u : 0u) | (rgb & 0xffffffu)});
}

void X11Canvas::setWindow(std::uint32_t window) { server_->window = window; }

void X11Canvas::show(int x, int y, int width, int height) { outOfDate(Area{x, y, x + width, y + height}); }

// Notes a part of the window to show again, as pieces that overlap none of
// those already noted.
void X11Canvas::outOfDate(const Area& area) {
  const Area inside = intersection(area, Area{0, 0, width_, height_});
  if (isEmpty(inside)) return;
  std::vector<Area>& pieces = scratch_[0];
  std::vector<Area>& rest = scratch_[1];
  pieces.assign(1, inside);
  for (const Area& noted : outOfDate_) {
    rest.clear();
    for (const Area& piece : pieces) subtract(piece, noted, rest);
    pieces.swap(rest);
    if (pieces.empty()) return;
  }
  outOfDate_.insert(outOfDate_.end(), pieces.begin(), pieces.end());
}

namespace {

// The point GCs of `pixel`, made or recoloured when there are none.
const X11Canvas::Server::PointGcs& pointGcsFor(X11Canvas::Server& s, std::uint32_t pixel) {
  constexpr std::size_t kColours = 16;
  ++s.pointUses;
  auto found = std::find_if(s.pointGcs.begin(), s.pointGcs.end(), [&](const auto& g) { return g.pixel == pixel; });
  if (found == s.pointGcs.end()) {
    if (s.pointGcs.size() < kColours) {
      X11Canvas::Server::PointGcs fresh;
      const std::uint32_t values[] = {pixel, 0 /* no graphics exposures */};
      for (xcb_gcontext_t* gc : {&fresh.kept, &fresh.window}) {
        *gc = xcb_generate_id(s.connection);
        xcb_create_gc(s.connection, *gc, s.root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
      }
      s.pointGcs.push_back(fresh);
      found = s.pointGcs.end() - 1;
    } else {
      found = std::min_element(s.pointGcs.begin(), s.pointGcs.end(),
                               [](const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
      xcb_change_gc(s.connection, found->kept, XCB_GC_FOREGROUND, &pixel);
      xcb_change_gc(s.connection, found->window, XCB_GC_FOREGROUND, &pixel);
    }
    found->pixel = pixel;
  }
  found->lastUsed = s.pointUses;
  return *found;
}

}  // namespace

// Draws `points`, the later of two at the same place on top, into the kept
// drawing and onto the window (not those under a picture there): a point
// list a colour and place.
void X11Canvas::drawPoints(std::vector<Point> points, bool intoKept, bool ontoWindow) {
  // The last one drawn at each place, in the order of their places.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool last = i + 1 == points.size() || points[i + 1].x != points[i].x || points[i + 1].y != points[i].y;
    if (last) points[kept++] = points[i];
  }
  points.resize(kept);
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.pixel < b.pixel; });
  auto hidden = [this](const Point& q) {
    return std::any_of(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
      return p.at.left <= q.x && q.x < p.at.right && p.at.top <= q.y && q.y < p.at.bottom;
    });
  };
  xcb_connection_t* c = server_->connection;
  // As many points a request as the server takes.
  const std::size_t most = (server_->maxRequest - sizeof(xcb_poly_point_request_t)) / sizeof(xcb_point_t);
  std::vector<xcb_point_t> all, shown;
  for (std::size_t i = 0; i < points.size();) {
    const std::uint32_t pixel = points[i].pixel;
    all.clear();
    shown.clear();
    for (; i < points.size() && points[i].pixel == pixel && all.size() < most; ++i) {
      const xcb_point_t q{static_cast<std::int16_t>(points[i].x), static_cast<std::int16_t>(points[i].y)};
      all.push_back(q);
      if (ontoWindow && !hidden(points[i])) shown.push_back(q);
    }
    if (!intoKept && shown.empty()) continue;
    const Server::PointGcs& gcs = pointGcsFor(*server_, pixel);
    if (intoKept) {
      xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, kept_, gcs.kept, static_cast<std::uint32_t>(all.size()), all.data());
    }
    if (!shown.empty()) {
      xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, server_->window, gcs.window, static_cast<std::uint32_t>(shown.size()),
                     shown.data());
    }
    pending_ = true;
  }
}

// The pixels drawn since the last time go into the kept drawing before
// anything else does, so that what is drawn later lies on top.
void X11Canvas::pointsIntoKept() {
  if (pointsInKept_ == points_.size()) return;
  drawPoints(std::vector<Point>(points_.begin() + static_cast<std::ptrdiff_t>(pointsInKept_), points_.end()), true,
             false);
  pointsInKept_ = points_.size();
}

// Shows a part of the window: each pixel from the topmost picture there, or
// from the kept drawing where there is none.
void X11Canvas::compose(const Area& area) {
  xcb_connection_t* c = server_->connection;
  const xcb_window_t w = server_->window;
  auto copy = [&](std::uint32_t from, const Area& a, int fromX, int fromY) {
    xcb_copy_area(c, from, w, server_->gc, static_cast<std::int16_t>(fromX), static_cast<std::int16_t>(fromY),
                  static_cast<std::int16_t>(a.left), static_cast<std::int16_t>(a.top),
                  static_cast<std::uint16_t>(a.right - a.left), static_cast<std::uint16_t>(a.bottom - a.top));
  };
  std::vector<Area>& left = scratch_[0];
  std::vector<Area>& next = scratch_[1];
  left.assign(1, area);
  for (auto p = pictures_.rbegin(); p != pictures_.rend() && !left.empty(); ++p) {
    next.clear();
    for (const Area& a : left) {
      const Area on = intersection(a, p->at);
      if (isEmpty(on)) {
        next.push_back(a);
        continue;
      }
      copy(p->pixmap, on, on.left - p->at.left, on.top - p->at.top);
      subtract(a, p->at, next);
    }
    left.swap(next);
  }
  for (const Area& a : left) copy(kept_, a, a.left, a.top);
  pending_ = true;
}

std::uint32_t X11Canvas::makePixmap(const std::uint32_t* pixels, int stride, int width, int height) {
  assert(width > 0 && height > 0 && "a picture has pixels");
  xcb_connection_t* c = server_->connection;
  const xcb_pixmap_t p = xcb_generate_id(c);
  xcb_create_pixmap(c, server_->depth, p, server_->root, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height));
  // Rows start at the picture's own top-left corner.
  upload(p, pixels, stride, 0, 0, width, height);
  server_->pixmaps.push_back(p);
  return p;
}

int X11Canvas::addPicture(int x, int y, int width, int height, std::uint32_t pixmap) {
  Picture p;
  p.at = Area{x, y, x + width, y + height};
  p.pixmap = pixmap;
  pictures_.push_back(p);
  return static_cast<int>(pictures_.size()) - 1;
}

void X11Canvas::movePicture(int picture, int x, int y) {
  assert(picture >= 0 && picture < static_cast<int>(pictures_.size()) && "a picture made by addPicture");
  Picture& p = pictures_[static_cast<std::size_t>(picture)];
  if (p.at.left == x && p.at.top == y) return;
  p.at = Area{x, y, x + p.at.right - p.at.left, y + p.at.bottom - p.at.top};
  p.changed = true;
}

void X11Canvas::changePicture(int picture, int width, int height, std::uint32_t pixmap) {
  assert(picture >= 0 && picture < static_cast<int>(pictures_.size()) && "a picture made by addPicture");
  Picture& p = pictures_[static_cast<std::size_t>(picture)];
  if (p.pixmap == pixmap && p.at.right - p.at.left == width && p.at.bottom - p.at.top == height) return;
  p.at.right = p.at.left + width;
  p.at.bottom = p.at.top + height;
  p.pixmap = pixmap;
  p.changed = true;
}

std::uint32_t X11Canvas::makeMask(const std::uint8_t* bits, int bytesPerLine, int width, int height) {
  if (!server_->masks || width <= 0 || height <= 0) return 0;
  assert(bytesPerLine % 4 == 0 && bytesPerLine * 8 >= width && "rows padded to 32 bits");
  xcb_connection_t* c = server_->connection;
  const xcb_pixmap_t p = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, p, server_->root, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  // A GC for one-bit pixmaps, used once.
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, p, 0, nullptr);
  const auto line = static_cast<std::size_t>(bytesPerLine);
  putRows(c, server_->maxRequest, p, gc, 1, 0, 0, width, height, bits, line, line);
  xcb_free_gc(c, gc);
  server_->pixmaps.push_back(p);
  pending_ = true;
  return p;
}

void X11Canvas::fillThroughMask(std::uint32_t mask, int x, int y, int width, int height, std::uint32_t rgb) {
  if (mask == 0 || width <= 0 || height <= 0) return;
  pointsIntoKept();
  xcb_connection_t* c = server_->connection;
  Server& s = *server_;
  const std::uint32_t pixel = (s.depth == 32 ? 0xff000000u : 0u) | (rgb & 0xffffffu);
  // A phrase printed again in the same place, in another colour, changes
  // only that.
  if (mask != s.textMask || x != s.textX || y != s.textY) {
    const std::uint32_t values[] = {pixel, mask, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_change_gc(c, s.textGc,
                  XCB_GC_FOREGROUND | XCB_GC_STIPPLE | XCB_GC_TILE_STIPPLE_ORIGIN_X | XCB_GC_TILE_STIPPLE_ORIGIN_Y,
                  values);
    s.textMask = mask;
    s.textX = x;
    s.textY = y;
  } else if (pixel != s.textForeground) {
    xcb_change_gc(c, s.textGc, XCB_GC_FOREGROUND, &pixel);
  }
  s.textForeground = pixel;
  const xcb_rectangle_t r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height)};
  xcb_poly_fill_rectangle(c, kept_, s.textGc, 1, &r);
  pending_ = true;
  outOfDate(Area{x, y, x + width, y + height});
}

void X11Canvas::flush() {
  if (server_->window == 0) {
    pointsIntoKept();
  } else {
    // Each picture that moved or changed: where it is now, and what it
    // uncovered where the window last showed it.
    for (Picture& p : pictures_) {
      if (!p.changed) continue;
      outOfDate(p.at);
      outOfDate(p.shown);
      p.shown = p.at;
      p.changed = false;
    }
    // The pixels first: the parts shown again after them hold whatever was
    // drawn over them later.  Into the kept drawing with the same colour
    // changes, unless some are there already (drawing came after them).
    if (pointsInKept_ == 0) {
      if (!points_.empty()) drawPoints(points_, true, true);
    } else {
      pointsIntoKept();
      drawPoints(points_, false, true);
    }
    for (const Area& a : outOfDate_) compose(a);
    outOfDate_.clear();
    points_.clear();
    pointsInKept_ = 0;
  }
  if (!pending_) return;
  xcb_flush(server_->connection);
  pending_ = false;
}

#else

struct X11Canvas::Server {};
std::unique_ptr<X11Canvas> X11Canvas::open(xcb_connection_t*, std::uint32_t, int, int) { return nullptr; }
X11Canvas::X11Canvas(std::unique_ptr<Server> server, int width, int height)
    : server_(std::move(server)), width_(width), height_(height) {}
X11Canvas::~X11Canvas() = default;
void X11Canvas::resize(int, int) {}
void X11Canvas::upload(std::uint32_t, const std::uint32_t*, int, int, int, int, int) {}
void X11Canvas::put(const std::uint32_t*, int, int, int, int, int) {}
void X11Canvas::point(int, int, std::uint32_t) {}
void X11Canvas::show(int, int, int, int) {}
std::uint32_t X11Canvas::makePixmap(const std::uint32_t*, int, int, int) { return 0; }
void X11Canvas::setWindow(std::uint32_t) {}
std::uint32_t X11Canvas::makeMask(const std::uint8_t*, int, int, int) { return 0; }
void X11Canvas::fillThroughMask(std::uint32_t, int, int, int, int, std::uint32_t) {}
int X11Canvas::addPicture(int, int, int, int, std::uint32_t) { return 0; }
void X11Canvas::movePicture(int, int, int) {}
void X11Canvas::changePicture(int, int, int, std::uint32_t) {}
void X11Canvas::flush() {}

#endif

}  // namespace gribolin
