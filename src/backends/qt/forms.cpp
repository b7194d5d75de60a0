/*
 * Turns Qt's widget events into the saver's events and design records into window settings. Input
 * runs from a widget's handler through EventRelay to its sink, with pixels becoming twips on the
 * way, while geometry goes from twips to pixels in place. A form paints, resizes and refreshes
 * through its surface once keepDrawing has set one; before that, refresh falls back to Qt's
 * repaint and the other two do nothing. Phrases are laid out in the form's font and cached, so
 * applyDesign has to come before the first phrase.
 */
#include "backends/qt/forms.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "platform/palette.h"

namespace gribolin {

float twipsPerPixel() {
  // Falls back to 96 DPI when there is no screen or its DPI is not positive, so the result is
  // above zero and toPixels can divide by it. 96 DPI gives 1440 / 96 = 15 twips a pixel, 144 DPI
  // gives 10.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  return static_cast<float>(1440.0 / (dpi > 0 ? dpi : 96.0));
}

// Rounds to the nearest pixel, and in the default rounding mode a half goes to the even one: at 15
// twips a pixel, 100 twips make 7 pixels.
int toPixels(float twips, float tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

QColor toQColor(COLORREF c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

// Asks the sink first whether it handles this event for this object, and returns false when there
// is no sink or it does not.
bool EventRelay::deliver(Obj obj, EventName name, float x, float y) {
  if (sink == nullptr || !sink->handles(obj, name)) return false;
  sink->handle(Event{obj, name, x, y});
  return true;
}

void EventRelay::key(Obj obj, const QKeyEvent* e) {
  deliver(obj, EventName::KeyDown);
  // Keys that yield no text, such as Shift or an arrow, give a KeyDown alone.
  if (!e->text().isEmpty()) deliver(obj, EventName::KeyPress);
}

void EventRelay::mouse(Obj obj, EventName name, const QMouseEvent* e) { mouseAt(obj, name, e->position()); }

// `at` is in the widget's own pixels: at 15 twips a pixel, (10, 20) is delivered as (150, 300).
void EventRelay::mouseAt(Obj obj, EventName name, QPointF at) {
  const float tpp = twipsPerPixel();
  deliver(obj, name, static_cast<float>(at.x()) * tpp, static_cast<float>(at.y()) * tpp);
}

void EventRelay::pointer(Obj form, QEvent::Type type, QPointF at) {
  switch (type) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so two quick clicks still give two
    // MouseDowns to match their two MouseUps.
    case QEvent::MouseButtonDblClick: mouseAt(form, EventName::MouseDown, at); break;
    case QEvent::MouseButtonRelease:
      mouseAt(form, EventName::MouseUp, at);
      deliver(form, EventName::Click);
      break;
    case QEvent::MouseMove: mouseAt(form, EventName::MouseMove, at); break;
    default: break;
  }
}

HolderWidget::HolderWidget(QWidget* parent, Obj id, EventRelay& relay) : QWidget(parent), id_(id), relay_(relay) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt would not send this widget the moves made with no button held, and
  // mouseMoveEvent could not keep them from the form.
  setMouseTracking(true);
  // Qt no longer clears the background, so the picture has to cover the whole widget: paintEvent
  // draws it unscaled from the top left corner.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HolderWidget::setPicture(const QPixmap& p) {
  picture_ = p;
  update();
}

// A widget the X server paints has no paint engine of Qt's.
QPaintEngine* HolderWidget::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void HolderWidget::paintEvent(QPaintEvent*) {
  // paintEngine gives null in this mode, so a QPainter could not be opened on the widget.
  if (testAttribute(Qt::WA_PaintOnScreen)) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void HolderWidget::keyPressEvent(QKeyEvent* e) { relay_.key(id_, e); }
void HolderWidget::mousePressEvent(QMouseEvent* e) { relay_.mouse(id_, EventName::MouseDown, e); }
void HolderWidget::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void HolderWidget::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
// QWidget's own handler would call mousePressEvent and so report a second MouseDown.
void HolderWidget::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

FormWidget::FormWidget(Obj id, EventRelay& relay) : QWidget(nullptr), id_(id), relay_(relay) {}

FormWidget::~FormWidget() = default;

void FormWidget::applyDesign(const FormDesign& d, bool hosted) {
  // Inside a host: a plain window, which is then made a child of the host's.
  // Otherwise a tool window stays off the taskbar, and a borderless one gets
  // no frame from the window manager.
  Qt::WindowFlags flags = hosted || d.showInTaskbar ? Qt::Window : Qt::Tool;
  if (d.borderless) {
    flags |= Qt::FramelessWindowHint;
  } else if (!d.controlBox) {
    // A title bar without the window menu and its buttons.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  }
  // Qt hides a visible window when its flags are set this way, so it would have to be shown again
  // afterwards.
  setWindowFlags(flags);
  setWindowTitle(QString::fromStdString(d.caption));
  if (d.blackBackground) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
  }
  if (d.hasIcon) setWindowIcon(QIcon(":/assets/gribolin.ico"));
  // Printed text has single-colour glyphs, so that printing a phrase again in
  // black removes exactly what printing it drew.  Empty: the dialog font.
  if (!d.fontName.empty()) {
    QFont f(QString::fromStdString(d.fontName));
    f.setPointSizeF(d.fontPoints);
    f.setStyleStrategy(QFont::NoAntialias);
    // This is the form's member, not QWidget's font. Phrases already cached keep the font they
    // were laid out in.
    font = f;
  }
}

void FormWidget::place(const FormDesign& d, QWindow* host, QSize hostSize) {
  const float tpp = twipsPerPixel();
  if (!d.maximised) {
    // The twips are kept exactly as designed; only the window's geometry is rounded to pixels.
    left = d.left;
    top = d.top;
    width = d.width;
    height = d.height;
    setGeometry(toPixels(d.left, tpp), toPixels(d.top, tpp), toPixels(d.width, tpp), toPixels(d.height, tpp));
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (host != nullptr) {
    // Its native window must exist before it can be handed to the host.
    winId();
    windowHandle()->setParent(host);
    // The position is now relative to the host's window, so (0, 0) is the host's corner.
    setGeometry(0, 0, hostSize.width(), hostSize.height());
  } else if (screen != nullptr) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  left = 0;
  top = 0;
  // Here the twips come from the pixels instead: 1920 pixels at 15 twips a pixel give a width of
  // 28800.
  width = static_cast<float>(geometry().width()) * tpp;
  height = static_cast<float>(geometry().height()) * tpp;
}

void FormWidget::keepDrawing(bool plainDrawing) {
  // The surface paints every pixel of the form: Qt is to clear nothing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  surface_ = chooseSurface(*this, relay_, id_, plainDrawing);
}

// Tries the phrase used last, then the cache, and lays the text out only when both miss. The
// returned reference points into the map, so erasing entries would break callers as well as
// lastLine_ and lastPhrase_.
const Phrase& FormWidget::phrase(const std::string& text) {
  if (lastPhrase_ != nullptr && *lastLine_ == text) return *lastPhrase_;
  auto found = phrases_.find(text);
  if (found == phrases_.end()) {
    const QString line = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(font);
    Phrase p{line, QStaticText(line), QRect(), font, metrics.height()};
    // Left to guess, QStaticText could take text with angle brackets for markup.
    p.text.setTextFormat(Qt::PlainText);
    p.text.prepare(QTransform(), font);
    // Generous bounds: glyphs may reach a little outside their advances.
    p.bounds = metrics.boundingRect(line).translated(0, metrics.ascent()).adjusted(-2, -2, 2, 2);
    // Font bounds are measured from the baseline, so they were moved down by the ascent to start
    // at the top of the line. The union adds the full advance, which covers blanks that have no
    // ink.
    p.bounds = p.bounds.united(QRect(0, 0, metrics.horizontalAdvance(line) + 1, metrics.height()));
    found = phrases_.emplace(text, std::move(p)).first;
  }
  lastLine_ = &found->first;
  lastPhrase_ = &found->second;
  return found->second;
}

void FormWidget::refresh() {
  if (surface_ != nullptr) {
    surface_->refresh();
  } else {
    // Unlike update(), repaint() paints before it returns.
    repaint();
  }
}

QPaintEngine* FormWidget::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void FormWidget::paintEvent(QPaintEvent* e) {
  if (surface_ != nullptr) surface_->paint(e->region());
}

void FormWidget::resizeEvent(QResizeEvent*) {
  if (surface_ != nullptr) surface_->resize(size());
}

void FormWidget::keyPressEvent(QKeyEvent* e) { relay_.key(id_, e); }
// On false, Qt passes Tab on to keyPressEvent. The base is not called then, as it would move the
// focus.
bool FormWidget::focusNextPrevChild(bool next) {
  const bool keysAreTheProgramsOwn = relay_.sink != nullptr && relay_.sink->handles(id_, EventName::KeyDown);
  return !keysAreTheProgramsOwn && QWidget::focusNextPrevChild(next);
}

void FormWidget::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open; what happens next is up to `gone`, which may be
  // unset.
  e->ignore();
  if (relay_.gone) relay_.gone(id_);
}
// The type is passed on because double clicks also arrive here, through QWidget's default handler.
void FormWidget::mousePressEvent(QMouseEvent* e) { relay_.pointer(id_, e->type(), e->position()); }
void FormWidget::mouseReleaseEvent(QMouseEvent* e) { relay_.pointer(id_, e->type(), e->position()); }
void FormWidget::mouseMoveEvent(QMouseEvent* e) { relay_.pointer(id_, e->type(), e->position()); }

}  // namespace gribolin
