#include "backends/qt/wayland_surface.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

#include "backends/qt/forms.h"

namespace gribolin {

namespace {

const std::uint32_t* pixelsOf(const QImage& image) { return reinterpret_cast<const std::uint32_t*>(image.constBits()); }
int strideOf(const QImage& image) { return static_cast<int>(image.bytesPerLine() / 4); }

}  // namespace

std::unique_ptr<WaylandSurface> WaylandSurface::open(QWidget& window, EventRelay& relay, Obj form) {
  std::unique_ptr<WaylandSurface> surface(new WaylandSurface(window, relay, form));
  WaylandWindowDesign design;
  design.title = window.windowTitle().toStdString();
  design.appId = "gribolin";
  design.drawing = pixelsOf(surface->drawing_);
  design.stride = strideOf(surface->drawing_);
  design.width = surface->drawing_.width();
  design.height = surface->drawing_.height();
  // Until the output tells its own, Qt's, as a whole number.
  design.scale = std::max(1, static_cast<int>(std::lround(window.devicePixelRatioF())));
  surface->shown_ = WaylandWindow::open(design, &surface->input_);
  if (surface->shown_ == nullptr) return nullptr;
  // Unseen, and painted by nobody: Qt keeps no backing store for it.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.setAttribute(Qt::WA_PaintOnScreen);
  // Nor does Qt schedule repaints of it and its holders: a moved holder
  // would otherwise cost a pass of Qt's event loop and its paint machinery
  // each frame, for nothing shown (a third of the client's CPU, measured).
  window.setUpdatesEnabled(false);
  return surface;
}

WaylandSurface::WaylandSurface(QWidget& window, EventRelay& relay, Obj form) : input_(relay, form) {
  // The window's size from the start: our window shows it at once.
  const QSize size = window.size().isEmpty() ? QSize(1, 1) : window.size();
  drawing_ = QImage(size, QImage::Format_RGB32);
  drawing_.fill(Qt::black);
}

WaylandSurface::~WaylandSurface() = default;

void WaylandSurface::resize(QSize size) {
  if (size.isEmpty() || size == drawing_.size()) return;
  QImage fresh(size, QImage::Format_RGB32);
  fresh.fill(Qt::black);
  {
    QPainter p(&fresh);
    p.drawImage(0, 0, drawing_);
  }
  drawing_ = fresh;
  dirty_.clear();
  shown_->setDrawing(pixelsOf(drawing_), strideOf(drawing_), drawing_.width(), drawing_.height());
}

bool WaylandSurface::setPixel(QPoint at, QRgb colour) {
  if (!drawing_.rect().contains(at)) return false;
  reinterpret_cast<QRgb*>(drawing_.scanLine(at.y()))[at.x()] = colour;
  addDirty(QRect(at, QSize(1, 1)));
  return true;
}

void WaylandSurface::addDirty(const QRect& r) {
  for (const QRect& listed : dirty_) {
    if (listed.contains(r)) return;
  }
  dirty_.push_back(r);
}

// The glyphs of a line as the pixels they set, drawn once as they are drawn
// on the screen: in one colour, without anti-aliasing.
const std::vector<WaylandSurface::GlyphPixel>& WaylandSurface::glyphPixelsOf(const Phrase& phrase) {
  auto found = glyphs_.find(phrase.line);
  if (found != glyphs_.end()) return *found;
  QImage glyphs(phrase.bounds.size(), QImage::Format_RGB32);
  glyphs.fill(Qt::black);
  {
    QPainter painter(&glyphs);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(phrase.font);
    painter.setPen(Qt::white);
    painter.drawStaticText(-phrase.bounds.x(), -phrase.bounds.y(), phrase.text);
  }
  std::vector<GlyphPixel> pixels;
  for (int y = 0; y < glyphs.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
    for (int x = 0; x < glyphs.width(); ++x) {
      if ((row[x] & 0xffffffu) != 0) pixels.push_back({x, y});
    }
  }
  return *glyphs_.insert(phrase.line, std::move(pixels));
}

void WaylandSurface::print(const Phrase& phrase, QPoint at, QRgb colour) {
  // Through the glyph pixels: the same pixels a painter would set, without
  // making a painter for the whole window each frame.
  const QRect box = phrase.bounds.translated(at);
  const QRect inside = box.intersected(drawing_.rect());
  if (inside.isEmpty()) return;
  auto* pixels = reinterpret_cast<QRgb*>(drawing_.bits());
  const auto stride = static_cast<std::ptrdiff_t>(drawing_.bytesPerLine() / 4);
  const bool whole = inside == box;
  for (const GlyphPixel& g : glyphPixelsOf(phrase)) {
    const int x = box.x() + g.column;
    const int y = box.y() + g.row;
    if (whole || inside.contains(x, y)) pixels[y * stride + x] = colour;
  }
  addDirty(inside);
}

int WaylandSurface::pictureOf(const QPixmap& picture) {
  auto found = pictures_.find(picture.cacheKey());
  if (found != pictures_.end()) return *found;
  const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
  const int made = shown_->makePicture(pixelsOf(image), strideOf(image), image.width(), image.height());
  pictures_.insert(picture.cacheKey(), made);
  return made;
}

void WaylandSurface::placePicture(HolderWidget& holder, const QPixmap& picture) {
  // Our window shows the picture: Qt paints nothing of the widget.
  holder.setAttribute(Qt::WA_PaintOnScreen);
  // Hidden, so that moving it is a change of numbers only: our window takes
  // the input and shows the picture; the widget keeps the holder's place.
  holder.hide();
  input_.addHolder(holder);
  placed_.push_back({&holder, shown_->addHolder(holder.x(), holder.y(), pictureOf(picture))});
}

void WaylandSurface::moveHolder(HolderWidget& holder, QPoint to) {
  holder.move(to);
  for (const Placed& p : placed_) {
    if (p.holder == &holder) shown_->moveHolder(p.onWindow, to.x(), to.y());
  }
}

void WaylandSurface::changePicture(HolderWidget& holder, const QPixmap& picture) {
  for (const Placed& p : placed_) {
    if (p.holder == &holder) shown_->changePicture(p.onWindow, pictureOf(picture));
  }
}

bool WaylandSurface::present() {
  for (const QRect& r : dirty_) shown_->show(r.x(), r.y(), r.width(), r.height());
  dirty_.clear();
  // Our own connection: nothing of Qt's event loop is needed to show it.
  return false;
}

void WaylandSurface::refresh() {
  present();
  shown_->show(0, 0, drawing_.width(), drawing_.height());
  shown_->flush();
}

// Also handles what the compositor sent: input and the last frame shown.
void WaylandSurface::flush() { shown_->flush(); }

void WaylandSurface::setCursorHidden(bool hidden) { shown_->setCursorHidden(hidden); }

void WaylandSurface::setIdleInhibited(bool inhibited) { shown_->setIdleInhibited(inhibited); }

HolderWidget* WaylandInputRelay::holderAt(double x, double y) const {
  const QPoint at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  for (auto h = holders_.rbegin(); h != holders_.rend(); ++h) {
    if ((*h)->geometry().contains(at)) return *h;
  }
  return nullptr;
}

void WaylandInputRelay::pointerMoved(double x, double y) {
  // Over a holder, the holder keeps the move to itself.
  if (holderAt(x, y) != nullptr) return;
  relay_.pointer(form_, QEvent::MouseMove, QPointF(x, y));
}

void WaylandInputRelay::buttonPressed(double x, double y) {
  if (HolderWidget* h = holderAt(x, y)) {
    relay_.mouseAt(h->id(), EventName::MouseDown, QPointF(x - h->x(), y - h->y()));
    return;
  }
  relay_.pointer(form_, QEvent::MouseButtonPress, QPointF(x, y));
}

void WaylandInputRelay::buttonReleased(double x, double y) {
  if (holderAt(x, y) != nullptr) return;
  relay_.pointer(form_, QEvent::MouseButtonRelease, QPointF(x, y));
}

// Without a keymap there is no telling which keys make text: KeyDown only.
void WaylandInputRelay::keyPressed() { relay_.deliver(form_, EventName::KeyDown); }

}  // namespace gribolin
