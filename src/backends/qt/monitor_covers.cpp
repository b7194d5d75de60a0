#include "backends/qt/monitor_covers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cassert>

namespace gribolin {

// One monitor's cover: black, and every key, button and move handed on.
class MonitorCovers::Cover final : public QWidget {
 public:
  Cover(QScreen* screen, const CoverInput& input, bool onTop) : QWidget(nullptr), input_(input) {
    // Like the saver window: no frame, no taskbar entry, on top once it is.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle("gribolin");
    // The keyboard stays with the saver window; a cover gets keys only when
    // the user or the window manager gives it the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The cursor needs nothing of ours: ShowCursor's blank cursor overrides
    // the cursor of every window of the program, the covers' too.
    place(screen);
  }
  // Full screen on `screen`, wherever that is on the desktop now.
  void place(QScreen* screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
    if (!isVisible()) {
      showFullScreen();
      // The offscreen platform has no stacking, and raising there activates.
      if (QGuiApplication::platformName() != "offscreen") raise();
    }
  }
  void setStaysOnTop() {
    // Told to the window as it is, as for the saver window: new flags would
    // hide the window and make it again.
    overrideWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    if (QWindow* window = windowHandle()) window->setFlags(windowFlags());
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    for (const QRect& r : e->region()) painter.fillRect(r, Qt::black);
  }
  void keyPressEvent(QKeyEvent* e) override { input_.key(*e); }
  // A double click arrives as a press of its own, as on the saver window.
  void mousePressEvent(QMouseEvent* e) override { input_.pointer(e->type(), e->globalPosition()); }
  void mouseReleaseEvent(QMouseEvent* e) override { input_.pointer(e->type(), e->globalPosition()); }
  void mouseMoveEvent(QMouseEvent* e) override { input_.pointer(e->type(), e->globalPosition()); }
  // Closed by the window manager, the monitor would show the desktop again.
  void closeEvent(QCloseEvent* e) override { e->ignore(); }

 private:
  const CoverInput& input_;
};

MonitorCovers::MonitorCovers(CoverInput input) : input_(std::move(input)) {
  assert(input_.key && input_.pointer && "a cover hands its input on to the saver window");
}

MonitorCovers::~MonitorCovers() {
  for (Covering& c : covers_) delete c.window;
  covers_.clear();
}

void MonitorCovers::start(QWidget* saverWindow) {
  assert(saverWindow != nullptr && "the covers go round a saver window");
  if (started()) return;
  saverWindow_ = saverWindow;
  watching_ = new QObject(this);
  QGuiApplication* app = qGuiApp;
  QObject::connect(app, &QGuiApplication::screenAdded, watching_, [this](QScreen* s) {
    watch(s);
    coverAgain();
  });
  // Its cover goes at once, before Qt moves the windows left on the screen
  // to another one, where the cover would hide the scene.
  QObject::connect(app, &QGuiApplication::screenRemoved, watching_, [this](QScreen* s) { coverAgain(s); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, watching_, [this] { coverAgain(); });
  for (QScreen* s : QGuiApplication::screens()) watch(s);
  // Qt moves the saver window when its screen goes: what it overlaps changes.
  if (QWindow* window = saverWindow->windowHandle()) {
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
      QObject::connect(window, changed, watching_, [this] { coverAgain(); });
    }
  }
  coverAgain();
}

void MonitorCovers::stop() {
  delete watching_;
  watching_ = nullptr;
  for (Covering& c : covers_) remove(c);
  covers_.clear();
  saverWindow_ = nullptr;
}

void MonitorCovers::stayOnTop() {
  if (onTop_) return;
  onTop_ = true;
  for (Covering& c : covers_) c.window->setStaysOnTop();
}

std::vector<QWidget*> MonitorCovers::windows() const {
  std::vector<QWidget*> all;
  for (const Covering& c : covers_) all.push_back(c.window);
  return all;
}

void MonitorCovers::watch(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, watching_, [this] { coverAgain(); });
}

void MonitorCovers::remove(Covering& c) {
  if (c.window == nullptr) return;
  c.window->hide();
  // Later, not now: this may run inside Qt's own handling of the screen.
  c.window->deleteLater();
  c.window = nullptr;
}

bool MonitorCovers::needsCover(const QScreen* screen) const {
  if (screen == nullptr || saverWindow_ == nullptr) return false;
  const QRect area = screen->geometry();
  // A monitor that shows any of the saver window (its own, a mirror of it,
  // one overlapping it) is left alone: a cover there would hide the scene.
  return !area.isEmpty() && !area.intersects(saverWindow_->geometry());
}

void MonitorCovers::coverAgain(const QScreen* going) {
  if (!started()) return;
  QList<QScreen*> screens = QGuiApplication::screens();
  // Some versions of Qt still list a screen while they announce it gone.
  screens.removeAll(const_cast<QScreen*>(going));
  for (Covering& c : covers_) {
    if (!screens.contains(c.screen.data()) || !needsCover(c.screen)) remove(c);
  }
  covers_.erase(std::remove_if(covers_.begin(), covers_.end(), [](const Covering& c) { return c.window == nullptr; }),
                covers_.end());
  for (QScreen* s : screens) {
    if (!needsCover(s)) continue;
    auto found = std::find_if(covers_.begin(), covers_.end(), [s](const Covering& c) { return c.screen == s; });
    if (found != covers_.end()) {
      if (found->window->geometry() != s->geometry()) found->window->place(s);
      continue;
    }
    covers_.push_back(Covering{s, new Cover(s, input_, onTop_)});
  }
}

}  // namespace gribolin
