#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QRegion>
#include <QHash>
#include <QStaticText>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QAbstractNativeEventFilter>
#include <array>
#include <cmath>
#include <cassert>
#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/palette.h"
#include "platform/random.h"
#include "settings/settings_dialog.h"

#include "platform/qt/x11_canvas.h"
#include "platform/qt/x11_host.h"
#include "platform/qt/event_gate.h"
#include "platform/qt/frame_flush.h"
#include "platform/qt/x11_suspend.h"

static void initResources() { Q_INIT_RESOURCE(gribolin_assets); }

namespace gribolin {

namespace {

QColor toQColor(COLORREF c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

float twipsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  return static_cast<float>(1440.0 / (dpi > 0 ? dpi : 96.0));
}

int toPixels(float twips, float tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

// Everything a backend widget reports goes through here, so the widgets stay
// translators: they turn a Qt event into one of our events and nothing more.
class EventRelay {
 public:
  EventSink* sink = nullptr;
  bool deliver(Obj obj, EventName name, float x = 0, float y = 0) {
    if (sink == nullptr || !sink->handles(obj, name)) return false;
    sink->handle(Event{obj, name, x, y});
    return true;
  }
  void key(Obj obj, const QKeyEvent* e) {
    deliver(obj, EventName::KeyDown);
    if (!e->text().isEmpty()) deliver(obj, EventName::KeyPress);
  }
  void mouse(Obj obj, EventName name, const QMouseEvent* e) {
    const float tpp = twipsPerPixel();
    deliver(obj, name, static_cast<float>(e->position().x()) * tpp, static_cast<float>(e->position().y()) * tpp);
  }
};

// The glyphs of a line as a one-bit mask in the X server, drawn once as they
// are drawn on the screen: in one colour, without anti-aliasing.
std::uint32_t maskOf(X11Canvas& canvas, const QStaticText& text, const QRect& bounds, const QFont& font) {
  QImage glyphs(bounds.size(), QImage::Format_RGB32);
  glyphs.fill(Qt::black);
  {
    QPainter painter(&glyphs);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawStaticText(-bounds.x(), -bounds.y(), text);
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
  return canvas.makeMask(bits.data(), bytesPerLine, bounds.width(), bounds.height());
}

// A picture holder: shows its picture at its own pixel place, takes the
// focus, and keeps the pointer's moves over it to itself.
class HolderWidget final : public QWidget {
 public:
  HolderWidget(QWidget* parent, Obj id, EventRelay& relay) : QWidget(parent), id_(id), relay_(relay) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void setPicture(const QPixmap& p) {
    picture_ = p;
    update();
  }
  int store = 0;  // which picture it shows
  float left = 0, top = 0;  // exact twips, as given to Move
  // On X11 the server shows the picture (see x11_canvas.h); the widget
  // stays for the focus, the keys and the pointer, and paints nothing.
  X11Canvas* canvas = nullptr;
  int onCanvas = -1;  // the canvas's number for the picture
  // Where the widget is to go: with the canvas it follows its picture only
  // before the event loop runs, where it routes the pointer (moveWidget).
  QPoint target;
  void moveWidget() {
    if (pos() != target) move(target);
  }
  QPaintEngine* paintEngine() const override { return canvas != nullptr ? nullptr : QWidget::paintEngine(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (canvas != nullptr) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }
  void keyPressEvent(QKeyEvent* e) override { relay_.key(id_, e); }
  void mousePressEvent(QMouseEvent* e) override { relay_.mouse(id_, EventName::MouseDown, e); }
  // Accepted and not passed on: the window under the holder must not see them.
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

 private:
  Obj id_;
  EventRelay& relay_;
  QPixmap picture_;
};

// A form.  The saver window keeps all its drawing in a backing image, so
// that what a moving holder uncovers is restored as it was.
class FormWidget final : public QWidget {
 public:
  FormWidget(Obj id, EventRelay& relay) : QWidget(nullptr), id_(id), relay_(relay) {}
  QImage backing;
  float left = 0, top = 0, width = 0, height = 0;  // twips
  float currentX = 0, currentY = 0;
  QColor foreColor = Qt::black;
  QFont font;
  // What was drawn since the last yield: handed to Qt as one update then,
  // rather than one per pixel or line.
  QRegion dirty;
  // Each phrase laid out once; printing it again is a plain glyph blit.
  struct LaidOut {
    QStaticText text;
    QRect bounds;  // relative to the line's top-left corner
    std::uint32_t mask = 0;  // its glyphs in the X server, when the canvas draws
    bool maskTried = false;  // a server that takes no masks is asked once
    int lineHeight = 0;  // of the font, kept: measuring it again costs more than the print
  };
  QHash<QString, LaidOut> laidOut;
  // The line printed last, and where it is in laidOut (which only grows).
  std::string lastLine;
  QHash<QString, LaidOut>::iterator lastLaidOut = laidOut.end();
  // On X11 the server keeps the drawing and shows it; Qt paints nothing.
  X11Canvas* canvas = nullptr;
  QPaintEngine* paintEngine() const override { return canvas != nullptr ? nullptr : QWidget::paintEngine(); }
  // Hands what was drawn since the last yield on; true when Qt must then
  // run its event loop to paint it.
  bool sendDirty() {
    if (dirty.isEmpty()) return false;
    if (canvas != nullptr) {
      const auto* bits = reinterpret_cast<const std::uint32_t*>(backing.constBits());
      const int stride = static_cast<int>(backing.bytesPerLine() / 4);
      for (const QRect& r : dirty) {
        canvas->put(bits, stride, r.x(), r.y(), r.width(), r.height());
        canvas->show(r.x(), r.y(), r.width(), r.height());
      }
      dirty = QRegion();
      return false;
    }
    update(dirty);
    dirty = QRegion();
    return true;
  }

  void ensureBacking() {
    if (backing.size() != size() && !size().isEmpty()) {
      QImage fresh(size(), QImage::Format_RGB32);
      fresh.fill(Qt::black);
      QPainter p(&fresh);
      p.drawImage(0, 0, backing);
      backing = fresh;
      if (canvas != nullptr) canvas->resize(QWidget::width(), QWidget::height());
    }
  }

 protected:
  bool event(QEvent* e) override {
    // Qt makes the window again when the flags change; the server's copy
    // of the drawing is shown in the new one.
    if (e->type() == QEvent::WinIdChange && canvas != nullptr) {
      canvas->setWindow(static_cast<std::uint32_t>(internalWinId()));
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (canvas != nullptr) {
      for (const QRect& r : e->region()) canvas->show(r.x(), r.y(), r.width(), r.height());
      return;
    }
    if (backing.isNull()) return;
    QPainter painter(this);
    // Rectangle by rectangle: the bounding box of ten scattered stars, a
    // phrase and two moved heads would be most of the screen.
    for (const QRect& r : e->region()) painter.drawImage(r, backing, r);
  }
  void resizeEvent(QResizeEvent*) override {
    if (id_ == Obj::Form1) ensureBacking();
  }
  void keyPressEvent(QKeyEvent* e) override { relay_.key(id_, e); }
  // Neither form has a way to close but its own: a close asked for by the
  // window manager would only hide it and leave the program running unseen.
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
  void mousePressEvent(QMouseEvent* e) override { relay_.mouse(id_, EventName::MouseDown, e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    relay_.mouse(id_, EventName::MouseUp, e);
    relay_.deliver(id_, EventName::Click);
  }
  void mouseMoveEvent(QMouseEvent* e) override { relay_.mouse(id_, EventName::MouseMove, e); }

 private:
  Obj id_;
  EventRelay& relay_;
};

// Enter and Return press the focused button, as they do in a Windows dialog.
class OkButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      animateClick();
      return;
    }
    QPushButton::keyPressEvent(e);
  }
};

// The application's style with three changes for the settings bar: a click
// beside the thumb pages and a middle click does nothing, as on Windows,
// whatever the desktop's theme prefers; and the thumb may be short, so that
// in a bar only 45 pixels wide it still has room to travel.
class DialogBarStyle final : public QProxyStyle {
 public:
  DialogBarStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition || hint == SH_ScrollBar_MiddleClickAbsolutePosition) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ScrollBarSliderMin) return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The keys of a Windows scroll bar: Left and Up step down, Right and Down
// step up, Page Up and Page Down page, Home and End go to the ends.  Qt's
// own scroll bar turns Left and Right round, so they are mapped here.
class DialogScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    SliderAction action = SliderNoAction;
    switch (e->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up: action = SliderSingleStepSub; break;
      case Qt::Key_Right:
      case Qt::Key_Down: action = SliderSingleStepAdd; break;
      case Qt::Key_PageUp: action = SliderPageStepSub; break;
      case Qt::Key_PageDown: action = SliderPageStepAdd; break;
      case Qt::Key_Home: action = SliderToMinimum; break;
      case Qt::Key_End: action = SliderToMaximum; break;
      default: QScrollBar::keyPressEvent(e); return;
    }
    // With a modifier held the key is someone else's (Alt+letter, Ctrl+Tab).
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier) {
      e->ignore();
      return;
    }
    triggerAction(action);
  }
};

// SIGTERM and SIGINT, as hosts and terminals send them, come in through a
// pipe: the handler only writes the signal's number, and the event loop
// reads it and raises QueryUnload, so the program ends in its own code.
int endSignalPipe[2] = {-1, -1};

void onEndSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  const ssize_t written = ::write(endSignalPipe[1], &number, 1);
  (void)written;
  // A readable pipe wakes no event loop by itself: the next yield must look.
  EventGate::notePending();
}

// Hands the X server's notices of the host window's new size to `resized`.
class HostResizeFilter final : public QAbstractNativeEventFilter {
 public:
  HostResizeFilter(std::uint32_t window, std::function<void(QSize)> resized)
      : window_(window), resized_(std::move(resized)) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    int width = 0, height = 0;
    if (type == "xcb_generic_event_t" && hostWindowResized(message, window_, &width, &height)) {
      resized_(QSize(width, height));
    }
    return false;
  }

 private:
  std::uint32_t window_;
  std::function<void(QSize)> resized_;
};

}  // namespace

struct QtPlatform::State {
  // The application comes first: every other member needs it.
  State(int& argc, char** argv, QtPlatformOptions o) : app(makeApplication(argc, argv)), options(o) {}
  static std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    // The saver sends many tiny updates a frame.  Through shared memory each
    // one waits for the X server to finish with it; sent over the socket,
    // they cost less than half the CPU.  A user's own choice is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    return std::make_unique<QApplication>(argc, argv);
  }
  std::unique_ptr<QApplication> app;
  QtPlatformOptions options;
  EventRelay relay;
  std::map<Obj, FormWidget*> forms;
  std::array<HolderWidget*, kHolderCount> holders{};
  std::array<QPixmap, kStoreCount> stores;
  // Drawing through the X server (see x11_canvas.h), when it can be had.
  std::unique_ptr<X11Canvas> canvas;
  std::array<std::uint32_t, kStoreCount> storePixmaps{};
  std::uint32_t storePixmap(int n) {
    if (storePixmaps[n] == 0) {
      const QImage image = stores[n].toImage().convertToFormat(QImage::Format_RGB32);
      storePixmaps[n] = canvas->makePixmap(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                           static_cast<int>(image.bytesPerLine() / 4), image.width(), image.height());
    }
    return storePixmaps[n];
  }
  void openCanvas(FormWidget* w);
  QTimer* timer1 = nullptr;
  QGroupBox* frame1 = nullptr;
  QScrollBar* barra = nullptr;
  QLabel* label1 = nullptr;
  QPushButton* command1 = nullptr;
  // Made with the first dialog; a widget whose style is gone falls back to
  // the application's, so the order of destruction does not matter.
  std::unique_ptr<QStyle> dialogBarStyle;
  QTimer pacer;
  QElapsedTimer clock;
  EventGate gate;
  FrameFlush frameFlush;
  double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }
  RandomGenerator random;
  AtomicTextFile file;
  int cursorCount = 0;
  bool cursorBlank = false;
  bool inhibited = false;
  uint dbusCookie = 0;
  bool dbusInhibited = false;
  std::unique_ptr<QSocketNotifier> endSignals;
  // Hosted: the host's window, its size in pixels, and the watch on it.
  std::unique_ptr<QWindow> host;
  QSize hostSize;
  std::unique_ptr<HostResizeFilter> hostFilter;

  HolderWidget* holder(Obj o) { return isHolder(o) ? holders[holderIndex(o)] : nullptr; }
  FormWidget* form(Obj o) {
    auto it = forms.find(o);
    return it == forms.end() ? nullptr : it->second;
  }

  void loadPictures() {
    if (!stores[0].isNull()) return;
    for (int n = 0; n < kStoreCount; ++n) {
      const QString name = QString(":/assets/Image1_%1.bmp").arg(n, 2, 10, QChar('0'));
      stores[n] = QPixmap(name);
      assert(!stores[n].isNull() && "every picture is built into the program");
    }
  }

  // Before the event loop runs: the holder widgets where their pictures are.
  void moveHolderWidgets() {
    for (HolderWidget* h : holders) {
      if (h != nullptr && h->canvas != nullptr) h->moveWidget();
    }
  }
  void buildSaverWindow(FormWidget* w, const FormDesign& d);
  void buildDialog(FormWidget* w, const FormDesign& d);
  void setScreenSaverInhibited(bool on);
  void takeEndSignals();
  void followHost(QSize size);
};

QtPlatform::QtPlatform(int& argc, char** argv, QtPlatformOptions options)
    : d_(std::make_unique<State>(argc, argv, options)) {
  initResources();
  QApplication::setQuitOnLastWindowClosed(false);
  d_->pacer.setSingleShot(true);
  d_->pacer.setTimerType(Qt::PreciseTimer);
  d_->clock.start();
  // GRIBOLIN_PLAIN_YIELD is for the benchmarks only: it makes every yield a
  // full pass, as a plain Qt event loop would, so the two can be compared.
  if (!qEnvironmentVariableIsSet("GRIBOLIN_PLAIN_YIELD")) d_->gate.arm();
  if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    d_->endSignals = std::make_unique<QSocketNotifier>(endSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(d_->endSignals.get(), &QSocketNotifier::activated, [this] { d_->takeEndSignals(); });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
}

QtPlatform::~QtPlatform() {
  if (d_->endSignals) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    d_->endSignals.reset();
    ::close(endSignalPipe[0]);
    ::close(endSignalPipe[1]);
    endSignalPipe[0] = endSignalPipe[1] = -1;
  }
  for (auto& [obj, w] : d_->forms) delete w;
  d_->forms.clear();
  if (d_->hostFilter) QCoreApplication::instance()->removeNativeEventFilter(d_->hostFilter.get());
  if (d_->inhibited) d_->setScreenSaverInhibited(false);
  if (d_->cursorBlank) QGuiApplication::restoreOverrideCursor();
}

void* QtPlatform::widgetOf(Obj obj) {
  if (auto* f = d_->form(obj)) return static_cast<QWidget*>(f);
  if (auto* h = d_->holder(obj)) return static_cast<QWidget*>(h);
  switch (obj) {
    case Obj::Frame1: return static_cast<QWidget*>(d_->frame1);
    case Obj::barra: return static_cast<QWidget*>(d_->barra);
    case Obj::Label1: return static_cast<QWidget*>(d_->label1);
    case Obj::command1: return static_cast<QWidget*>(d_->command1);
    default: return nullptr;
  }
}

bool QtPlatform::yieldsAreGated() const { return d_->gate.armed(); }

bool QtPlatform::drawsThroughServer() const { return d_->canvas != nullptr; }

void QtPlatform::SetEventSink(EventSink* sink) { d_->relay.sink = sink; }

void QtPlatform::State::takeEndSignals() {
  unsigned char number = 0;
  while (::read(endSignalPipe[0], &number, 1) == 1) {
    bool taken = false;
    for (Obj f : {Obj::Form1, Obj::Form2}) {
      if (form(f) != nullptr) taken = relay.deliver(f, EventName::QueryUnload) || taken;
    }
    // Nobody asked for it: the signal does what it does by default.
    if (!taken) {
      std::signal(number, SIG_DFL);
      std::raise(number);
    }
  }
}

IoResult QtPlatform::UseHostWindow(std::uint64_t id) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || QGuiApplication::platformName() != "xcb") {
    return {false, "that needs an X11 display, and Qt runs on \"" + QGuiApplication::platformName().toStdString() +
                       "\" here"};
  }
  const HostWindowSize size = watchHostWindow(x11->connection(), static_cast<std::uint32_t>(id));
  if (!size.ok) return {false, size.reason};
  d_->hostSize = QSize(size.width, size.height);
  d_->host.reset(QWindow::fromWinId(static_cast<WId>(id)));
  d_->hostFilter = std::make_unique<HostResizeFilter>(static_cast<std::uint32_t>(id),
                                                      [this](QSize s) { d_->followHost(s); });
  QCoreApplication::instance()->installNativeEventFilter(d_->hostFilter.get());
  return {};
}

// The host's window has a new size: the saver window fills it again, and
// the screen of ScreenMetrics is the new size from now on.
void QtPlatform::State::followHost(QSize size) {
  if (size == hostSize || size.isEmpty()) return;
  hostSize = size;
  if (FormWidget* w = form(Obj::Form1)) {
    const float tpp = twipsPerPixel();
    w->setGeometry(0, 0, size.width(), size.height());
    w->width = static_cast<float>(size.width()) * tpp;
    w->height = static_cast<float>(size.height()) * tpp;
  }
}

ScreenSize QtPlatform::ScreenMetrics() {
  const float tpp = twipsPerPixel();
  const QScreen* screen = QGuiApplication::primaryScreen();
  QSize px = screen != nullptr ? screen->geometry().size() : QSize(640, 480);
  if (d_->host) px = d_->hostSize;
  return ScreenSize{static_cast<float>(px.width()) * tpp, static_cast<float>(px.height()) * tpp, tpp, tpp};
}

void QtPlatform::YieldToEvents(double waitUntil) {
  // A full pass of the event loop costs a microsecond or more even with
  // nothing to do; the gate skips it when nothing can be pending.
  const double now = Now();
  bool drawn = false;
  for (auto& [obj, w] : d_->forms) drawn = w->sendDirty() || drawn;
  // Outside a paced loop the holder widgets are where their pictures are
  // after every yield, for input that comes from elsewhere.
  const bool flushNow = d_->canvas && d_->frameFlush.dueAt(now, waitUntil);
  if (flushNow && waitUntil <= 0.0) d_->moveHolderWidgets();
  if (drawn || d_->gate.mayHaveWork(now)) {
    d_->moveHolderWidgets();
    d_->gate.passed(now);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // What the server is to draw goes out together at the end of the frame,
  // before the wait (frame_flush.h).
  if (flushNow) d_->canvas->flush();
  // Paced: sleep in the event loop until the frame is due, waking for any
  // event that comes meanwhile.
  while (waitUntil > 0.0) {
    const double t = Now();
    const double left = waitUntil - t;
    if (left <= 0.0) break;
    // With nothing pending, a plain sleep that any wake-up of the event loop
    // ends (event_gate.h); the event loop's own wait costs more.
    if (const double quiet = d_->gate.quietFor(t, left); quiet > 0.0) {
      d_->gate.sleepQuietly(quiet);
      d_->gate.sleptUntil(Now());
      continue;
    }
    // Whole milliseconds, rounded up: one wake-up a frame rather than two.
    // The frames keep their own schedule, so the fraction is not lost.
    d_->pacer.start(std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
    d_->moveHolderWidgets();
    d_->gate.passStarts(Now());
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // That pass ran until now: the next frame's yields need no pass of their own yet.
    d_->gate.passed(Now());
    d_->pacer.stop();
    if (d_->canvas) d_->canvas->flush();
  }
  if (waitUntil > 0.0) d_->frameFlush.frameEnded(Now());
}

void QtPlatform::RunEventLoop() {
  if (d_->forms.empty()) return;
  QApplication::exec();
}

double QtPlatform::Now() { return d_->now(); }

float QtPlatform::SecondsSinceMidnight() {
  return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

void QtPlatform::State::buildSaverWindow(FormWidget* w, const FormDesign& d) {
  loadPictures();
  const float tpp = twipsPerPixel();
  // A tool window stays off the taskbar; the window manager gives it no frame.
  w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  w->setWindowTitle(QString::fromStdString(d.caption));
  w->setAttribute(Qt::WA_OpaquePaintEvent);
  w->setAttribute(Qt::WA_NoSystemBackground);
  w->setMouseTracking(true);
  w->setFocusPolicy(Qt::StrongFocus);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::black);
  w->setPalette(pal);
  w->setAutoFillBackground(false);
  if (d.hasIcon) w->setWindowIcon(QIcon(":/assets/gribolin.ico"));
  QFont font(QString::fromStdString(d.fontName));
  font.setPointSizeF(d.fontPoints);
  font.setStyleStrategy(QFont::NoAntialias);
  w->font = font;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (host) {
    // Hosted: a plain child window of the host's, filling it.
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Its native window must exist before it can be handed to the host.
    w->winId();
    w->windowHandle()->setParent(host.get());
    w->setGeometry(0, 0, hostSize.width(), hostSize.height());
  } else if (screen != nullptr) {
    w->setScreen(screen);
    w->setGeometry(screen->geometry());
  }
  w->left = 0;
  w->top = 0;
  w->width = static_cast<float>(w->geometry().width()) * tpp;
  w->height = static_cast<float>(w->geometry().height()) * tpp;
  w->ensureBacking();
  for (const ControlDesign& c : d.controls) {
    if (c.kind == ControlKind::Timer) {
      timer1 = new QTimer(w);
      timer1->setInterval(c.interval);
      // Precise, so the gate knows when it is due.
      timer1->setTimerType(Qt::PreciseTimer);
      const double period = c.interval / 1000.0;
      QObject::connect(timer1, &QTimer::timeout, [this] {
        gate.timerFired(now());
        relay.deliver(Obj::Timer1, EventName::Timer);
      });
      timer1->start();
      gate.timerStarted(now(), period);
    } else if (c.kind == ControlKind::PictureHolder) {
      auto* h = new HolderWidget(w, c.id, relay);
      holders[holderIndex(c.id)] = h;
      const QPixmap& p = stores[c.picture];
      h->left = c.left;
      h->top = c.top;
      h->setGeometry(toPixels(c.left, tpp), toPixels(c.top, tpp), p.width(), p.height());
      h->target = h->pos();
      h->setPicture(p);
      h->store = c.picture;
    }
  }
}

// Once the saver window is shown, and its window will not be made again:
// from then on the X server draws it (see x11_canvas.h).
void QtPlatform::State::openCanvas(FormWidget* w) {
  // GRIBOLIN_PLAIN_DRAWING is for the benchmarks: Qt paints, as it would by itself.
  if (canvas != nullptr || QGuiApplication::platformName() != "xcb" ||
      qEnvironmentVariableIsSet("GRIBOLIN_PLAIN_DRAWING")) {
    return;
  }
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  w->setAttribute(Qt::WA_PaintOnScreen);
  canvas = X11Canvas::open(x11->connection(), static_cast<std::uint32_t>(w->winId()), w->QWidget::width(),
                           w->QWidget::height());
  if (canvas == nullptr) {
    w->setAttribute(Qt::WA_PaintOnScreen, false);
    return;
  }
  w->canvas = canvas.get();
  // A new canvas starts with no paced frame behind it.
  frameFlush = FrameFlush();
  for (HolderWidget* h : holders) {
    if (h == nullptr) continue;
    h->canvas = canvas.get();
    h->setAttribute(Qt::WA_PaintOnScreen);
    // Qt would repaint what a moved widget covered and uncovered; the
    // canvas has already shown both.
    h->setAttribute(Qt::WA_DontShowOnScreen);
    const QRect g = h->geometry();
    h->onCanvas = canvas->addPicture(g.x(), g.y(), g.width(), g.height(), storePixmap(h->store));
  }
}

void QtPlatform::State::buildDialog(FormWidget* w, const FormDesign& d) {
  const float tpp = twipsPerPixel();
  if (dialogBarStyle == nullptr) dialogBarStyle = std::make_unique<DialogBarStyle>();
  // No frame, no window menu, no taskbar entry.
  w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  w->setWindowTitle(QString::fromStdString(d.caption));
  w->left = d.left;
  w->top = d.top;
  w->width = d.width;
  w->height = d.height;
  w->setGeometry(toPixels(d.left, tpp), toPixels(d.top, tpp), toPixels(d.width, tpp), toPixels(d.height, tpp));
  std::map<Obj, QWidget*> made{{Obj::Form2, w}};
  auto place = [&](QWidget* widget, const ControlDesign& c) {
    widget->setGeometry(toPixels(c.left, tpp), toPixels(c.top, tpp), toPixels(c.width, tpp), toPixels(c.height, tpp));
    made[c.id] = widget;
  };
  for (const ControlDesign& c : d.controls) {
    QWidget* parent = made.count(c.container) != 0 ? made[c.container] : w;
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
      case ControlKind::Frame:
        frame1 = new QGroupBox(caption, parent);
        place(frame1, c);
        break;
      case ControlKind::ScrollBar:
        barra = new DialogScrollBar(Qt::Horizontal, parent);
        barra->setStyle(dialogBarStyle.get());
        barra->setRange(c.min, c.max);
        barra->setValue(c.value);
        barra->setSingleStep(c.smallChange);
        barra->setPageStep(c.largeChange);
        // The value changes on a click and when a dragged thumb is let go,
        // not while it is dragged.
        barra->setTracking(false);
        barra->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(barra, &QScrollBar::valueChanged, [this] { relay.deliver(Obj::barra, EventName::Change); });
        place(barra, c);
        break;
      case ControlKind::Label:
        label1 = new QLabel(caption, parent);
        // A caption is shown as it is, never read as markup.
        label1->setTextFormat(Qt::PlainText);
        if (c.border) label1->setFrameStyle(QFrame::Box | QFrame::Plain);
        if (c.centred) label1->setAlignment(Qt::AlignCenter);
        place(label1, c);
        break;
      case ControlKind::Button:
        command1 = new OkButton(caption, parent);
        command1->setDefault(true);
        // A second press already on its way (Enter twice) finds the dialog
        // unloaded and must not write again.
        QObject::connect(command1, &QPushButton::clicked, [this] {
          if (command1 != nullptr) relay.deliver(Obj::command1, EventName::Click);
        });
        place(command1, c);
        break;
      default: break;
    }
  }
  if (command1 != nullptr && barra != nullptr) {
    QWidget::setTabOrder(command1, barra);
    QWidget::setTabOrder(barra, command1);
  }
}

void QtPlatform::Load(const FormDesign& design) {
  if (d_->form(design.id) != nullptr) return;
  auto* w = new FormWidget(design.id, d_->relay);
  d_->forms[design.id] = w;
  if (design.id == Obj::Form1) {
    d_->buildSaverWindow(w, design);
  } else {
    d_->buildDialog(w, design);
  }
  d_->relay.deliver(design.id, EventName::Load);
}

void QtPlatform::Show(const FormDesign& design) {
  Load(design);
  FormWidget* w = d_->form(design.id);
  if (design.id == Obj::Form1 && d_->host) {
    // Inside the host's window, where the host put it: not raised and not
    // given the focus, since the host owns input.
    w->show();
    d_->openCanvas(w);
  } else if (design.id == Obj::Form1) {
    w->showFullScreen();
    d_->openCanvas(w);
    if (QGuiApplication::platformName() != "offscreen") w->raise();
    w->activateWindow();
    w->setFocus();
  } else {
    w->show();
    w->activateWindow();
    if (d_->command1 != nullptr) d_->command1->setFocus();
  }
}

void QtPlatform::Unload(Obj form) {
  FormWidget* w = d_->form(form);
  if (w == nullptr) return;
  d_->forms.erase(form);
  if (form == Obj::Form2) {
    d_->frame1 = nullptr;
    d_->barra = nullptr;
    d_->label1 = nullptr;
    d_->command1 = nullptr;
  } else {
    for (HolderWidget* h : d_->holders) {
      if (h != nullptr) h->canvas = nullptr;
    }
    d_->holders.fill(nullptr);
    d_->timer1 = nullptr;
    w->canvas = nullptr;
    d_->canvas.reset();
    d_->storePixmaps.fill(0);
  }
  w->hide();
  w->deleteLater();
  // With no window left the program has nothing more to do.
  if (d_->forms.empty()) QCoreApplication::exit(0);
}

void QtPlatform::Refresh(Obj form) {
  if (FormWidget* w = d_->form(form)) {
    w->sendDirty();
    if (w->canvas != nullptr) {
      w->canvas->show(0, 0, w->QWidget::width(), w->QWidget::height());
      w->canvas->flush();
    } else {
      w->repaint();
    }
  }
}

HWND QtPlatform::hWnd(Obj form) { return reinterpret_cast<HWND>(d_->form(form)); }
HDC QtPlatform::hDC(Obj form) { return reinterpret_cast<HDC>(d_->form(form)); }

void QtPlatform::Move(Obj obj, float left, float top) {
  const float tpp = twipsPerPixel();
  if (HolderWidget* h = d_->holder(obj)) {
    h->left = left;
    h->top = top;
    const QPoint to(toPixels(left, tpp), toPixels(top, tpp));
    h->target = to;
    if (h->canvas != nullptr) {
      h->canvas->movePicture(h->onCanvas, to.x(), to.y());
    } else {
      h->move(to);
    }
  } else if (FormWidget* w = d_->form(obj)) {
    w->left = left;
    w->top = top;
    // Form coordinates count from the primary screen's corner, which need
    // not be the desktop's.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    w->move(origin + QPoint(toPixels(left, tpp), toPixels(top, tpp)));
  }
}

float QtPlatform::Left(Obj obj) {
  if (HolderWidget* h = d_->holder(obj)) return h->left;
  if (FormWidget* w = d_->form(obj)) return w->left;
  return 0;
}

float QtPlatform::Top(Obj obj) {
  if (HolderWidget* h = d_->holder(obj)) return h->top;
  if (FormWidget* w = d_->form(obj)) return w->top;
  return 0;
}

float QtPlatform::Width(Obj obj) {
  if (HolderWidget* h = d_->holder(obj)) return static_cast<float>(h->width()) * twipsPerPixel();
  if (FormWidget* w = d_->form(obj)) return w->width;
  return 0;
}

float QtPlatform::Height(Obj obj) {
  if (HolderWidget* h = d_->holder(obj)) return static_cast<float>(h->height()) * twipsPerPixel();
  if (FormWidget* w = d_->form(obj)) return w->height;
  return 0;
}

void QtPlatform::SetPicture(Obj holder, int store) {
  HolderWidget* h = d_->holder(holder);
  if (h == nullptr || store < 0 || store >= kStoreCount) return;
  const QPixmap& p = d_->stores[store];
  h->store = store;
  if (h->canvas != nullptr) {
    h->canvas->changePicture(h->onCanvas, p.width(), p.height(), d_->storePixmap(store));
  } else {
    h->setPicture(p);
  }
  h->resize(p.size());
}

void QtPlatform::SetCurrentX(Obj form, float x) {
  if (FormWidget* w = d_->form(form)) w->currentX = x;
}

void QtPlatform::SetCurrentY(Obj form, float y) {
  if (FormWidget* w = d_->form(form)) w->currentY = y;
}

void QtPlatform::SetForeColor(Obj form, COLORREF colour) {
  if (FormWidget* w = d_->form(form)) w->foreColor = toQColor(colour);
}

void QtPlatform::PrintLine(Obj form, const std::string& text) {
  FormWidget* w = d_->form(form);
  if (w == nullptr || w->backing.isNull()) return;
  const float tpp = twipsPerPixel();
  const int x = toPixels(w->currentX, tpp);
  const int y = toPixels(w->currentY, tpp);
  // The saver prints one line again and again: found again without making
  // a QString of it and hashing it.
  auto found = w->lastLine == text ? w->lastLaidOut : w->laidOut.end();
  const QString line =
      found != w->laidOut.end() ? QString() : QString::fromLatin1(text.data(), static_cast<int>(text.size()));
  if (found == w->laidOut.end()) found = w->laidOut.find(line);
  if (found == w->laidOut.end()) {
    const QFontMetrics metrics(w->font);
    FormWidget::LaidOut l{QStaticText(line), QRect()};
    l.text.setTextFormat(Qt::PlainText);
    l.text.prepare(QTransform(), w->font);
    // Generous bounds: glyphs may reach a little outside their advances.
    l.bounds = metrics.boundingRect(line).translated(0, metrics.ascent()).adjusted(-2, -2, 2, 2);
    l.bounds = l.bounds.united(QRect(0, 0, metrics.horizontalAdvance(line) + 1, metrics.height()));
    l.lineHeight = metrics.height();
    found = w->laidOut.insert(line, l);
  }
  w->lastLine = text;
  w->lastLaidOut = found;
  if (w->canvas != nullptr && !found->maskTried) {
    found->mask = maskOf(*w->canvas, found->text, found->bounds, w->font);
    found->maskTried = true;
  }
  const QRect at = found->bounds.translated(x, y);
  if (w->canvas != nullptr && found->mask != 0) {
    // The server prints it: a few dozen bytes instead of the line's pixels.
    w->canvas->fillThroughMask(found->mask, at.x(), at.y(), at.width(), at.height(), w->foreColor.rgb());
  } else {
    QPainter painter(&w->backing);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(w->font);
    painter.setPen(w->foreColor);
    painter.drawStaticText(x, y, found->text);
    w->dirty += at;
  }
  // Like a printed line, the position moves to the start of the next line.
  w->currentX = 0;
  w->currentY += static_cast<float>(found->lineHeight) * tpp;
}

void QtPlatform::SetValue(Obj control, int value) {
  if (control != Obj::barra || d_->barra == nullptr) return;
  // Only the user's changes raise Change, as with the Windows control.
  const QSignalBlocker quiet(d_->barra);
  d_->barra->setValue(value);
}

void QtPlatform::SetMin(Obj control, int value) {
  if (control != Obj::barra || d_->barra == nullptr) return;
  const QSignalBlocker quiet(d_->barra);
  d_->barra->setMinimum(value);
}

void QtPlatform::SetMax(Obj control, int value) {
  if (control != Obj::barra || d_->barra == nullptr) return;
  const QSignalBlocker quiet(d_->barra);
  d_->barra->setMaximum(value);
}

int QtPlatform::Value(Obj control) {
  return (control == Obj::barra && d_->barra != nullptr) ? d_->barra->value() : 0;
}

void QtPlatform::SetCaption(Obj control, const std::string& text) {
  const QString caption = QString::fromStdString(text);
  if (control == Obj::Label1 && d_->label1 != nullptr) d_->label1->setText(caption);
  if (control == Obj::Frame1 && d_->frame1 != nullptr) d_->frame1->setTitle(caption);
  if (control == Obj::command1 && d_->command1 != nullptr) d_->command1->setText(caption);
}

void QtPlatform::Randomize(float seed) { d_->random.seed(seed); }
float QtPlatform::Rnd() { return d_->random.next(); }

std::string QtPlatform::SettingsFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    // Started with no HOME (from a service, say): the account's own folder.
    home = user->pw_dir;
  }
  return xdgSettingsPath(xdg != nullptr ? xdg : "", home);
}

IoResult QtPlatform::OpenForOutput(const std::string& path) { return d_->file.open(path); }
IoResult QtPlatform::WriteLine(const std::string& text) { return d_->file.writeLine(text); }
IoResult QtPlatform::CloseAll() { return d_->file.close(); }

void QtPlatform::ShowError(const std::string& text) {
  std::fprintf(stderr, "gribolin: %s\n", text.c_str());
  std::fflush(stderr);
  // A message box needs a screen someone looks at; tests run without one.
  if (QGuiApplication::platformName() != "offscreen" && QGuiApplication::platformName() != "minimal") {
    QMessageBox::critical(nullptr, "gribolin", QString::fromStdString(text));
  }
}

void QtPlatform::EndProgram(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!d_->options.endProcess) throw ProgramEnded{status};
  // At once: no handler, timer or window-close code runs after this.
  std::_Exit(status);
}

int QtPlatform::ShowCursor(BOOL show) {
  d_->cursorCount += show != FALSE ? 1 : -1;
  const bool blank = d_->cursorCount < 0;
  if (blank && !d_->cursorBlank) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  if (!blank && d_->cursorBlank) QGuiApplication::restoreOverrideCursor();
  d_->cursorBlank = blank;
  return d_->cursorCount;
}

void QtPlatform::State::setScreenSaverInhibited(bool on) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = "org.freedesktop.ScreenSaver";
  if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(service)) {
    QDBusInterface saver(service, "/org/freedesktop/ScreenSaver", service, bus);
    saver.setTimeout(500);
    if (on && !dbusInhibited) {
      const QDBusReply<uint> reply = saver.call("Inhibit", "gribolin", "screen saver running");
      if (reply.isValid()) {
        dbusCookie = reply.value();
        dbusInhibited = true;
      }
    } else if (!on && dbusInhibited) {
      saver.call("UnInhibit", dbusCookie);
      dbusInhibited = false;
    }
  }
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    suspendX11ScreenSaver(x11->display(), on);
  }
  inhibited = on;
}

BOOL QtPlatform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT) {
  if (action == SPI_GETSCREENSAVEACTIVE) {
    if (pvParam != nullptr) *static_cast<BOOL*>(pvParam) = d_->inhibited ? FALSE : TRUE;
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    d_->setScreenSaverInhibited(param == 0);
    return TRUE;
  }
  return FALSE;
}

BOOL QtPlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int, int, int, int, UINT) {
  for (auto& [obj, w] : d_->forms) {
    if (reinterpret_cast<HWND>(w) != hwnd) continue;
    if (insertAfter == HWND_TOPMOST) {
      // Told to the window as it is: a widget given new flags would hide its
      // window and make it again.
      w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
      if (QWindow* window = w->windowHandle()) window->setFlags(w->windowFlags());
    }
    return TRUE;
  }
  return FALSE;
}

BOOL QtPlatform::SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  for (auto& [obj, w] : d_->forms) {
    if (reinterpret_cast<HDC>(w) != hdc) continue;
    if (x < 0 || y < 0 || x >= w->backing.width() || y >= w->backing.height()) return FALSE;
    w->backing.setPixel(x, y, toQColor(colour).rgb());
    // Through the server: one point of the frame's point list.
    if (w->canvas != nullptr) {
      w->canvas->point(x, y, toQColor(colour).rgb());
    } else {
      w->dirty += QRect(x, y, 1, 1);
    }
    return TRUE;
  }
  return FALSE;
}

}  // namespace gribolin
