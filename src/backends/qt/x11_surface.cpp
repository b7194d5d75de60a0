#include "backends/qt/x11_surface.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cassert>

#include "backends/qt/forms.h"

#if defined(GRIBOLIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace gribolin {

// Qt hands a form the parts of an exposure its child widgets do not cover,
// and the holders, which Qt does not paint here, nothing: the part of the
// window under a head that another window uncovered would stay as that
// window left it.  The X server's own notice names all of it, in device
// pixels, and the canvas shows it again.
class X11Surface::ExposeWatch final : public QAbstractNativeEventFilter {
 public:
  explicit ExposeWatch(X11Surface& surface) : surface_(surface) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#if defined(GRIBOLIN_HAVE_XCB)
    if (type != "xcb_generic_event_t" || !surface_.canvas_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_EXPOSE) return false;
    const auto* expose = static_cast<const xcb_expose_event_t*>(message);
    // The window may be new since the last flush.
    surface_.followWindow();
    if (expose->window == surface_.windowId_)
      surface_.canvas_->show(expose->x, expose->y, expose->width, expose->height);
#else
    (void)type;
    (void)message;
#endif
    // Qt is told too: it keeps its own account of what it has shown.
    return false;
  }

 private:
  X11Surface& surface_;
};

X11Surface::X11Surface(QWidget& window)
    : window_(window), painted_(std::make_unique<QtSurface>(window)), scale_(window.devicePixelRatioF()) {}

X11Surface::~X11Surface() {
  if (exposeWatch_) QCoreApplication::instance()->removeNativeEventFilter(exposeWatch_.get());
}

// Qt's image of the window, made only once something is drawn before the
// window shows (the saver draws nothing then), or where the server refuses.
QtSurface& X11Surface::painted() {
  if (painted_->image().isNull()) painted_->resize(logicalSize_);
  return *painted_;
}

// Once the window is shown, and its window will not be made again: from
// then on the X server draws it, starting from what Qt had.
void X11Surface::attach() {
  if (!painted_ || canvas_) return;
  if (!openCanvas()) {
    painted();
    return;
  }
  const QImage& drawn = painted_->image();
  if (!drawn.isNull()) {
    canvas_->put(reinterpret_cast<const std::uint32_t*>(drawn.constBits()), static_cast<int>(drawn.bytesPerLine() / 4),
                 0, 0, drawn.width(), drawn.height());
  }
  for (Placed& p : placed_) {
    p.holder->setAttribute(Qt::WA_PaintOnScreen);
    // Qt would repaint what a moved widget covered and uncovered; the
    // canvas shows both itself.
    p.holder->setAttribute(Qt::WA_DontShowOnScreen);
    p.at = p.holder->pos();
    const QPoint at = scale_.toDevice(p.at);
    const QSize size = scale_.pictureSize(p.picture.size());
    p.onCanvas = canvas_->addPicture(at.x(), at.y(), size.width(), size.height(), pixmapOf(p.picture));
  }
  canvas_->show(0, 0, size_.width(), size_.height());
  painted_.reset();
  exposeWatch_ = std::make_unique<ExposeWatch>(*this);
  QCoreApplication::instance()->installNativeEventFilter(exposeWatch_.get());
}

bool X11Surface::openCanvas() {
  if (QGuiApplication::platformName() != "xcb") return false;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return false;
  window_.setAttribute(Qt::WA_PaintOnScreen);
  windowId_ = static_cast<std::uint32_t>(window_.winId());
  const QSize device = scale_.toDevice(window_.size());
  canvas_ = X11Canvas::open(x11->connection(), windowId_, device.width(), device.height());
  // Phrases print only through masks: without them the text would need a
  // copy of the drawing on our side, which is what this surface avoids.
  static const std::uint8_t onePixel[4] = {1, 0, 0, 0};
  if (canvas_ == nullptr || canvas_->makeMask(onePixel, 4, 1, 1) == 0) {
    canvas_.reset();
    window_.setAttribute(Qt::WA_PaintOnScreen, false);
    return false;
  }
  logicalSize_ = window_.size();
  size_ = device;
  return true;
}

void X11Surface::resize(QSize size) {
  if (size.isEmpty()) return;
  logicalSize_ = size;
  if (painted_) {
    if (!painted_->image().isNull()) painted_->resize(size);
    return;
  }
  size_ = scale_.toDevice(size);
  canvas_->resize(size_.width(), size_.height());
}

bool X11Surface::setPixel(QPoint at, QRgb colour) {
  if (painted_) return painted().setPixel(at, colour);
  if (!QRect(QPoint(0, 0), logicalSize_).contains(at)) return false;
  // The device pixels the logical one covers, each a point of the frame.
  const QRect device = scale_.toDevice(QRect(at, QSize(1, 1))).intersected(QRect(QPoint(0, 0), size_));
  for (int y = device.top(); y <= device.bottom(); ++y) {
    for (int x = device.left(); x <= device.right(); ++x) canvas_->point(x, y, colour);
  }
  return true;
}

// The glyphs of a phrase as a one-bit mask in the X server, drawn once as
// they are drawn on the screen: in one colour, without anti-aliasing, at
// the display's resolution.
const X11Surface::Mask& X11Surface::maskOf(const Phrase& phrase) {
  if (auto found = masks_.find(phrase.line); found != masks_.end()) return *found;
  const QRect bounds = scale_.toDevice(phrase.bounds);
  QImage glyphs(bounds.size(), QImage::Format_RGB32);
  glyphs.fill(Qt::black);
  {
    QPainter painter(&glyphs);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(phrase.font);
    painter.setPen(Qt::white);
    painter.translate(-bounds.x(), -bounds.y());
    painter.scale(scale_.ratio(), scale_.ratio());
    painter.drawStaticText(0, 0, phrase.text);
  }
  const int bytesPerLine = ((bounds.width() + 31) / 32) * 4;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(bounds.height()));
  for (int y = 0; y < glyphs.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
    for (int x = 0; x < glyphs.width(); ++x) {
      if ((row[x] & 0xffffffu) == 0) continue;
      bits[static_cast<std::size_t>(y * bytesPerLine + x / 8)] |= static_cast<std::uint8_t>(1u << (x % 8));
    }
  }
  const std::uint32_t mask = canvas_->makeMask(bits.data(), bytesPerLine, bounds.width(), bounds.height());
  return *masks_.insert(phrase.line, Mask{mask, bounds});
}

void X11Surface::print(const Phrase& phrase, QPoint at, QRgb colour) {
  if (painted_) return painted().print(phrase, at, colour);
  const Mask& mask = maskOf(phrase);
  // Where the line starts decides where each glyph pixel lands, so the same
  // phrase printed again at the same place covers the same device pixels.
  const QRect r = mask.bounds.translated(scale_.toDevice(at));
  // The server prints it: a few dozen bytes instead of the line's pixels.
  canvas_->fillThroughMask(mask.id, r.x(), r.y(), r.width(), r.height(), colour);
}

std::uint32_t X11Surface::pixmapOf(const QPixmap& picture) {
  if (auto found = pixmaps_.find(picture.cacheKey()); found != pixmaps_.end()) return *found;
  // A holder is as large as its picture in logical pixels.
  const QImage image = scale_.devicePicture(picture.toImage(), picture.size());
  const std::uint32_t p =
      canvas_->makePixmap(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                          static_cast<int>(image.bytesPerLine() / 4), image.width(), image.height());
  pixmaps_.insert(picture.cacheKey(), p);
  return p;
}

X11Surface::Placed& X11Surface::placedOf(const HolderWidget& holder) {
  auto found = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.holder == &holder; });
  assert(found != placed_.end() && "a holder whose picture was placed");
  return *found;
}

void X11Surface::placePicture(HolderWidget& holder, const QPixmap& picture) {
  // Holders are placed while the window is made, before it is shown.
  assert(painted_ && "pictures are placed before the window shows");
  placed_.push_back(Placed{&holder, picture, -1, holder.pos()});
  painted_->placePicture(holder, picture);
}

void X11Surface::moveHolder(HolderWidget& holder, QPoint to) {
  if (painted_) return painted_->moveHolder(holder, to);
  Placed& p = placedOf(holder);
  p.at = to;
  const QPoint device = scale_.toDevice(to);
  canvas_->movePicture(p.onCanvas, device.x(), device.y());
}

void X11Surface::placeHolders() {
  if (painted_) return;
  for (Placed& p : placed_) {
    if (p.holder->pos() != p.at) p.holder->move(p.at);
  }
}

void X11Surface::changePicture(HolderWidget& holder, const QPixmap& picture) {
  Placed& p = placedOf(holder);
  p.picture = picture;
  if (painted_) return painted_->changePicture(holder, picture);
  const QSize size = scale_.pictureSize(picture.size());
  canvas_->changePicture(p.onCanvas, size.width(), size.height(), pixmapOf(picture));
}

void X11Surface::paint(const QRegion& region) {
  if (painted_) return painted_->paint(region);
  for (const QRect& r : scale_.toDevice(region)) canvas_->show(r.x(), r.y(), r.width(), r.height());
}

// The canvas keeps what is out of date until the frame's end: nothing to
// hand on at each yield.
bool X11Surface::present() {
  if (painted_) return painted_->present();
  return false;
}

void X11Surface::refresh() {
  if (painted_) return painted_->refresh();
  canvas_->show(0, 0, size_.width(), size_.height());
  flush();
}

void X11Surface::flush() {
  if (!canvas_) return;
  followWindow();
  canvas_->flush();
}

// Qt makes the X window again when the window's flags change, and its X11
// platform may do so by itself without telling the widget: the canvas
// touches the window only when it flushes, and is pointed first at the
// window there is now (none while Qt has no window for it).
void X11Surface::followWindow() {
  const QWindow* handle = window_.windowHandle();
  const auto id = handle != nullptr && handle->handle() != nullptr ? static_cast<std::uint32_t>(handle->winId()) : 0u;
  if (id == windowId_) return;
  windowId_ = id;
  canvas_->setWindow(id);
}

}  // namespace gribolin
