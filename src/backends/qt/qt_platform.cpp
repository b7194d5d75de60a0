// The Qt backend's Platform: each call handed to the unit that does it.
#include "backends/qt/qt_platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "backends/qt/atomic_file.h"
#include "backends/qt/dialog_controls.h"
#include "backends/qt/end_signals.h"
#include "backends/qt/event_gate.h"
#include "backends/qt/forms.h"
#include "backends/qt/frame_flush.h"
#include "backends/qt/host_follower.h"
#include "backends/qt/monitor_covers.h"
#include "backends/qt/screen_saver_inhibit.h"
#include "backends/qt/settings_path.h"
#include "backends/qt/x11_window_watch.h"
#include "platform/random.h"

static void initResources() { Q_INIT_RESOURCE(gribolin_assets); }

namespace gribolin {

namespace {

// Qt says, as a warning, that the client-buffer integration we chose not to
// have could not be loaded, and which ones there are; those two lines only
// are left out.  The others are printed as Qt's own handler prints them.
void quietAboutNoBufferIntegration(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const bool expected = context.category != nullptr && std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
                        (text.startsWith("Failed to load client buffer integration: \"none\"") ||
                         text.startsWith("Available client buffer integrations"));
  if (expected) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

struct QtPlatform::State {
  // The application comes first: every other member needs it.
  State(int& argc, char** argv, QtPlatformOptions o) : app(makeApplication(argc, argv, o)), options(o) {}
  static std::unique_ptr<QApplication> makeApplication(int& argc, char** argv, const QtPlatformOptions& o) {
    // The saver sends many tiny updates a frame.  Through shared memory each
    // one waits for the X server to finish with it; sent over the socket,
    // they cost less than half the CPU.  Not where that way is unsafe
    // (display_check.h).  A user's own choice is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && o.imagesOverSocket) qputenv("QT_XCB_NO_MITSHM", "1");
    // Nothing here draws with OpenGL.  On Wayland Qt would still load EGL and
    // with it a software renderer of some 50 MB; without a client-buffer
    // integration it loads none.  A user's own choice is kept.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION")) {
      qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
      qInstallMessageHandler(quietAboutNoBufferIntegration);
    }
    return std::make_unique<QApplication>(argc, argv);
  }
  std::unique_ptr<QApplication> app;
  QtPlatformOptions options;
  EventRelay relay;
  std::map<Obj, FormWidget*> forms;
  std::array<HolderWidget*, kHolderCount> holders{};
  std::array<QPixmap, kStoreCount> stores;
  QTimer* timer1 = nullptr;
  DialogControls dialog;
  QTimer pacer;
  QElapsedTimer clock;
  EventGate gate;
  FrameFlush frameFlush;
  double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }
  RandomGenerator random;
  AtomicTextFile file;
  int cursorCount = 0;
  bool cursorBlank = false;
  ScreenSaverInhibit saverInhibit;
  std::unique_ptr<EndSignals> endSignals;
  HostFollower host;
  // In run mode, the other monitors' covers (monitor_covers.h): what they
  // are given is the saver window's input, at the same place on the desktop.
  MonitorCovers covers{CoverInput{[this](const QKeyEvent& e) {
                                    if (FormWidget* w = coveredForm()) relay.key(w->id(), &e);
                                  },
                                  [this](QEvent::Type type, QPointF global) {
                                    if (FormWidget* w = coveredForm())
                                      relay.pointer(w->id(), type, w->mapFromGlobal(global));
                                  }}};
  // On X11: our windows, and the host's, destroyed or withdrawn from outside.
  std::unique_ptr<X11WindowWatch> windowWatch;

  HolderWidget* holder(Obj o) { return isHolder(o) ? holders[holderIndex(o)] : nullptr; }
  FormWidget* form(Obj o) {
    auto it = forms.find(o);
    return it == forms.end() ? nullptr : it->second;
  }
  // The form whose monitor the covers leave free, while it is loaded.
  FormWidget* coveredForm() {
    for (auto& [obj, w] : forms) {
      if (w == covers.saverWindow()) return w;
    }
    return nullptr;
  }
  FormWidget* formOf(HDC hdc) {
    for (auto& [obj, w] : forms) {
      if (reinterpret_cast<HDC>(w) == hdc) return w;
    }
    return nullptr;
  }

  void loadPictures() {
    if (!stores[0].isNull()) return;
    for (int n = 0; n < kStoreCount; ++n) {
      const QString name = QString(":/assets/Image1_%1.bmp").arg(n, 2, 10, QChar('0'));
      stores[n] = QPixmap(name);
      assert(!stores[n].isNull() && "every picture is built into the program");
    }
  }

  // Before the event loop runs: the holders' widgets where their pictures are.
  void placeHolders() {
    for (auto& [obj, w] : forms) {
      if (DrawingSurface* s = w->surface()) s->placeHolders();
    }
  }
  // The frame's end: what it drew goes to the display.
  void flush() {
    for (auto& [obj, w] : forms) {
      if (DrawingSurface* s = w->surface()) s->flush();
    }
  }
  void buildDrawing(FormWidget* w, const FormDesign& d);
  bool endSignalCame();
  void followHost(QSize size);
  std::optional<X11WindowWatch::Shown> shownIn(std::uint32_t window);
};

QtPlatform::QtPlatform(int& argc, char** argv, QtPlatformOptions options)
    : d_(std::make_unique<State>(argc, argv, options)) {
  initResources();
  QApplication::setQuitOnLastWindowClosed(false);
  d_->pacer.setSingleShot(true);
  d_->pacer.setTimerType(Qt::PreciseTimer);
  d_->clock.start();
  // For the benchmarks: every yield a full pass, as a plain Qt event loop would.
  if (!d_->options.plainYield) d_->gate.arm();
  d_->endSignals = std::make_unique<EndSignals>([this] { return d_->endSignalCame(); });
  d_->relay.gone = [this](Obj form) { formGone(form); };
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
      x11 != nullptr && QGuiApplication::platformName() == "xcb") {
    d_->windowWatch = std::make_unique<X11WindowWatch>(
        x11->connection(), [this](std::uint32_t window) { return d_->shownIn(window); },
        [this](Obj form) { formGone(form); });
    QCoreApplication::instance()->installNativeEventFilter(d_->windowWatch.get());
  }
}

QtPlatform::~QtPlatform() {
  d_->endSignals.reset();
  if (d_->windowWatch) QCoreApplication::instance()->removeNativeEventFilter(d_->windowWatch.get());
  // The window an idle inhibitor may be held on goes with the forms.
  d_->saverInhibit.followWindow(nullptr, nullptr);
  // Before the host's window goes: the saver window is a child of it.
  for (auto& [obj, w] : d_->forms) delete w;
  d_->forms.clear();
  if (d_->cursorBlank) QGuiApplication::restoreOverrideCursor();
}

void* QtPlatform::widgetOf(Obj obj) {
  if (auto* f = d_->form(obj)) return static_cast<QWidget*>(f);
  if (auto* h = d_->holder(obj)) return static_cast<QWidget*>(h);
  return d_->dialog.widgetOf(obj);
}

bool QtPlatform::yieldsAreGated() const { return d_->gate.armed(); }

std::vector<void*> QtPlatform::monitorCovers() {
  std::vector<void*> all;
  for (QWidget* w : d_->covers.windows()) all.push_back(w);
  return all;
}

void QtPlatform::SetEventSink(EventSink* sink) { d_->relay.sink = sink; }

// A signal asks each loaded form whether it may unload.
bool QtPlatform::State::endSignalCame() {
  bool taken = false;
  for (Obj f : {Obj::Form1, Obj::Form2}) {
    if (form(f) != nullptr) taken = relay.deliver(f, EventName::QueryUnload) || taken;
  }
  return taken;
}

IoResult QtPlatform::UseHostWindow(std::uint64_t id) {
  IoResult result = d_->host.follow(id, [this](QSize s) { d_->followHost(s); });
  if (result.ok && d_->windowWatch) d_->windowWatch->watchHost(static_cast<std::uint32_t>(id));
  return result;
}

// A form's window was closed, withdrawn or destroyed from outside, or the
// host's window it drew in is gone.  As when the system asks the program to
// end, the form is asked first; unasked, it unloads as a closed form does,
// and the program ends with its last window.
void QtPlatform::formGone(Obj form) {
  if (d_->form(form) == nullptr) return;
  if (!d_->relay.deliver(form, EventName::QueryUnload)) Unload(form);
}

// The form shown in native window `window`.  A form the program hid, or
// whose window Qt has made again, is in no window the X server reports on.
std::optional<X11WindowWatch::Shown> QtPlatform::State::shownIn(std::uint32_t window) {
  for (auto& [obj, w] : forms) {
    if (!w->isVisible() || w->internalWinId() != window) continue;
    return X11WindowWatch::Shown{obj, w->windowHandle() != nullptr && w->windowHandle()->parent() == nullptr};
  }
  return std::nullopt;
}

// The host's window has a new size: the window that fills the screen fills
// it again, and the screen of ScreenMetrics is the new size from now on.
void QtPlatform::State::followHost(QSize size) {
  for (auto& [obj, w] : forms) {
    if (w->windowHandle() == nullptr || w->windowHandle()->parent() != host.window()) continue;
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
  if (d_->host.hosted()) px = d_->host.size();
  return ScreenSize{static_cast<float>(px.width()) * tpp, static_cast<float>(px.height()) * tpp, tpp, tpp};
}

void QtPlatform::YieldToEvents(double waitUntil) {
  // A full pass of the event loop costs a microsecond or more even with
  // nothing to do; the gate skips it when nothing can be pending.
  const double now = Now();
  bool drawn = false;
  for (auto& [obj, w] : d_->forms) drawn = w->present() || drawn;
  // What was drawn goes out together at the end of the frame, before the
  // wait (frame_flush.h).  Outside a paced loop every yield ends a frame,
  // and the holders' widgets are where their pictures are after it, for
  // input that comes from elsewhere.
  const bool frameEnds = d_->frameFlush.dueAt(now, waitUntil);
  if (frameEnds && waitUntil <= 0.0) d_->placeHolders();
  if (drawn || d_->gate.mayHaveWork(now)) {
    d_->placeHolders();
    d_->gate.passed(now);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  if (frameEnds) d_->flush();
  // Paced: sleep until the frame is due, waking for any event that comes
  // meanwhile.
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
    d_->placeHolders();
    d_->gate.passStarts(Now());
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // That pass ran until now: the next frame's yields need no pass of their own yet.
    d_->gate.passed(Now());
    d_->pacer.stop();
    // What the events drew (an exposure, say) shows before the next frame.
    d_->flush();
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

// A form with picture holders and a timer: the saver window.  It keeps its
// drawing on a surface chosen here, once; the holders' pictures show on it.
void QtPlatform::State::buildDrawing(FormWidget* w, const FormDesign& d) {
  loadPictures();
  const float tpp = twipsPerPixel();
  w->setMouseTracking(true);
  w->setFocusPolicy(Qt::StrongFocus);
  w->keepDrawing(options.plainDrawing);
  // A new drawing starts with no paced frame behind it.
  frameFlush = FrameFlush();
  // A surface with a window of its own hides the cursor there itself.
  w->surface()->setCursorHidden(cursorBlank);
  std::vector<std::pair<int, QWidget*>> tabStops;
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
      h->store = c.picture;
      w->surface()->placePicture(*h, p);
      if (c.tabIndex >= 0) tabStops.emplace_back(c.tabIndex, h);
    }
  }
  // Tab goes through the holders in the order of their tab index; the
  // window itself, which takes the focus too, comes after the last.
  std::stable_sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t n = 1; n < tabStops.size(); ++n) QWidget::setTabOrder(tabStops[n - 1].second, tabStops[n].second);
}

void QtPlatform::Load(const FormDesign& design) {
  if (d_->form(design.id) != nullptr) return;
  auto* w = new FormWidget(design.id, d_->relay);
  d_->forms[design.id] = w;
  const bool hosted = design.maximised && d_->host.hosted();
  w->applyDesign(design, hosted);
  w->place(design, d_->host.hosted() ? d_->host.window() : nullptr, d_->host.size());
  const bool holdsPictures = std::any_of(design.controls.begin(), design.controls.end(),
                                         [](const ControlDesign& c) { return c.kind == ControlKind::PictureHolder; });
  if (holdsPictures) {
    d_->buildDrawing(w, design);
  } else {
    d_->dialog.build(*w, design, d_->relay);
  }
  d_->relay.deliver(design.id, EventName::Load);
}

void QtPlatform::Show(const FormDesign& design) {
  Load(design);
  FormWidget* w = d_->form(design.id);
  if (design.maximised && d_->host.hosted()) {
    // Inside the host's window, where the host put it: not raised and not
    // given the focus, since the host owns input.
    w->show();
    w->shown();
  } else if (design.maximised) {
    w->showFullScreen();
    w->shown();
    if (QGuiApplication::platformName() != "offscreen") w->raise();
    w->activateWindow();
    w->setFocus();
    // The other monitors are covered while the saver window is up, and on
    // top when it is.
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) d_->covers.stayOnTop();
    d_->covers.start(w);
    // The compositor's idle inhibitor, where there is one, is on the window shown.
    d_->saverInhibit.followWindow(w->windowHandle(), w->surface() != nullptr ? w->surface()->idleInhibitor() : nullptr);
  } else {
    w->show();
    w->activateWindow();
    if (d_->dialog.form() == w && d_->dialog.firstInTabOrder() != nullptr) d_->dialog.firstInTabOrder()->setFocus();
  }
}

void QtPlatform::Unload(Obj form) {
  FormWidget* w = d_->form(form);
  if (w == nullptr) return;
  d_->forms.erase(form);
  if (d_->dialog.form() == w) d_->dialog.forget();
  // The other monitors' covers go with the saver window.
  if (d_->covers.saverWindow() == w) {
    d_->covers.stop();
    d_->saverInhibit.followWindow(nullptr, nullptr);
  }
  for (HolderWidget*& h : d_->holders) {
    if (h != nullptr && h->parentWidget() == w) h = nullptr;
  }
  if (d_->timer1 != nullptr && d_->timer1->parent() == w) d_->timer1 = nullptr;
  w->hide();
  w->deleteLater();
  // With no window left the program has nothing more to do.
  if (d_->forms.empty()) QCoreApplication::exit(0);
}

void QtPlatform::Refresh(Obj form) {
  if (FormWidget* w = d_->form(form)) w->refresh();
}

HWND QtPlatform::hWnd(Obj form) { return reinterpret_cast<HWND>(d_->form(form)); }
HDC QtPlatform::hDC(Obj form) { return reinterpret_cast<HDC>(d_->form(form)); }

void QtPlatform::Move(Obj obj, float left, float top) {
  const float tpp = twipsPerPixel();
  if (HolderWidget* h = d_->holder(obj)) {
    h->left = left;
    h->top = top;
    const QPoint to(toPixels(left, tpp), toPixels(top, tpp));
    static_cast<FormWidget*>(h->parentWidget())->surface()->moveHolder(*h, to);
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
  static_cast<FormWidget*>(h->parentWidget())->surface()->changePicture(*h, p);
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
  if (w == nullptr || w->surface() == nullptr) return;
  const float tpp = twipsPerPixel();
  const QPoint at(toPixels(w->currentX, tpp), toPixels(w->currentY, tpp));
  const Phrase& phrase = w->phrase(text);
  w->surface()->print(phrase, at, w->foreColor.rgb());
  // Like a printed line, the position moves to the start of the next line.
  w->currentX = 0;
  w->currentY += static_cast<float>(phrase.lineHeight) * tpp;
}

void QtPlatform::SetValue(Obj control, int value) {
  if (control == Obj::barra) d_->dialog.setValue(value);
}

void QtPlatform::SetMin(Obj control, int value) {
  if (control == Obj::barra) d_->dialog.setMin(value);
}

void QtPlatform::SetMax(Obj control, int value) {
  if (control == Obj::barra) d_->dialog.setMax(value);
}

int QtPlatform::Value(Obj control) { return control == Obj::barra ? d_->dialog.value() : 0; }

void QtPlatform::SetCaption(Obj control, const std::string& text) { d_->dialog.setCaption(control, text); }

void QtPlatform::Randomize(float seed) { d_->random.seed(seed); }
float QtPlatform::Rnd() { return d_->random.next(); }

std::string QtPlatform::SettingsFilePath() { return settingsFilePath(); }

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
  for (auto& [obj, w] : d_->forms) {
    if (DrawingSurface* s = w->surface()) s->setCursorHidden(blank);
  }
  return d_->cursorCount;
}

BOOL QtPlatform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT) {
  if (action == SPI_GETSCREENSAVEACTIVE) {
    if (pvParam != nullptr) *static_cast<BOOL*>(pvParam) = d_->saverInhibit.inhibited() ? FALSE : TRUE;
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    d_->saverInhibit.set(param == 0);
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
      // The other monitors' covers are on top with the saver window.
      if (d_->covers.saverWindow() == w) d_->covers.stayOnTop();
    }
    return TRUE;
  }
  return FALSE;
}

BOOL QtPlatform::SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  FormWidget* w = d_->formOf(hdc);
  if (w == nullptr) return FALSE;
  DrawingSurface* surface = w->surface();
  return surface != nullptr && surface->setPixel(QPoint(x, y), toQColor(colour).rgb()) ? TRUE : FALSE;
}

}  // namespace gribolin
