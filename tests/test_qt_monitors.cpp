// The covers of the other monitors on the Qt backend, on Qt's offscreen
// platform with several screens, which the test adds, removes and resizes
// while the saver window is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/qt/qt_platform.h"
#include "qt_test_platform.h"
#include "scene/saver_window.h"
#include "settings/settings_dialog.h"
#include "startup/program.h"

namespace gribolin {
namespace {

// A screen of the offscreen platform: its name is what it is known by.
struct FakeScreen {
  std::string name;
  int x, y, width, height;
};

// The screens as they are to be from now on; Qt reports what changed.
void setScreens(const std::vector<FakeScreen>& screens) {
  testPlatform();
  QJsonArray list;
  for (const FakeScreen& s : screens) {
    list.append(QJsonObject{{"name", QString::fromStdString(s.name)},
                            {"x", s.x},
                            {"y", s.y},
                            {"width", s.width},
                            {"height", s.height},
                            {"logicalDpi", 96},
                            {"logicalBaseDpi", 96},
                            {"dpr", 1.0}});
  }
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  ASSERT_NE(native, nullptr) << "the offscreen platform has a native interface";
  using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
  auto set = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
  ASSERT_NE(set, nullptr) << "the offscreen platform takes a screen configuration (Qt 6.1 or later)";
  set(QJsonObject{{"screens", list}}, native);
  QApplication::processEvents();
}

// The screens as wanted, the first of them the primary: Qt makes the first
// screen it is given the primary, and the next in line once that goes.
void resetScreens(const std::vector<FakeScreen>& wanted) {
  testPlatform();
  const std::string primary = QGuiApplication::primaryScreen()->name().toStdString();
  if (primary != wanted.front().name) {
    std::vector<FakeScreen> now;
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      const std::string name = s->name().toStdString();
      if (name != wanted.front().name) now.push_back({name, g.x(), g.y(), g.width(), g.height()});
    }
    now.push_back(wanted.front());
    setScreens(now);
    setScreens({wanted.front()});
  }
  setScreens(wanted);
  ASSERT_EQ(QGuiApplication::primaryScreen()->name().toStdString(), wanted.front().name) << "the primary as wanted";
}

const FakeScreen kPrimary{"primary", 0, 0, 1280, 1024};
const FakeScreen kRight{"right", 1280, 0, 1280, 1024};
// Shows what the primary shows: covering it would hide the scene.
const FakeScreen kMirror{"mirror", 0, 0, 1280, 1024};

std::vector<QWidget*> covers() {
  std::vector<QWidget*> all;
  for (void* w : testPlatform().monitorCovers()) all.push_back(static_cast<QWidget*>(w));
  return all;
}

QWidget* form1() { return static_cast<QWidget*>(testPlatform().widgetOf(Obj::Form1)); }

// "x,y wxh" of each cover, sorted: short to compare and to read.
std::vector<std::string> coverPlaces() {
  std::vector<std::string> places;
  for (QWidget* w : covers()) {
    const QRect g = w->geometry();
    places.push_back(std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
                     std::to_string(g.height()));
  }
  std::sort(places.begin(), places.end());
  return places;
}

// Every screen either shows some of the saver window or has a cover of its
// size, and no cover lies over the saver window.
void expectEveryMonitorCoveredOrShowingTheScene(const char* when) {
  const QRect scene = form1()->geometry();
  for (QScreen* s : QGuiApplication::screens()) {
    if (s->geometry().intersects(scene)) continue;
    bool covered = false;
    for (QWidget* w : covers()) covered = covered || (w->isVisible() && w->geometry() == s->geometry());
    EXPECT_TRUE(covered) << when << ": screen " << s->name().toStdString() << " is neither covered nor the scene's";
  }
  for (QWidget* w : covers()) EXPECT_FALSE(w->geometry().intersects(scene)) << when << ": a cover hides the scene";
}

// Runs the saver's set-up only: the window is then shown, topmost, with the
// cursor hidden.
class SetUpOnly final : public EventSink {
 public:
  SetUpOnly() : shutdown(testPlatform(), options), window(testPlatform(), options, shared, shutdown) {}
  bool handles(Obj obj, EventName name) const override { return obj == Obj::Form1 && name == EventName::Load; }
  void handle(const Event&) override { window.setUp(); }
  RunOptions options;
  SharedState shared;
  Shutdown shutdown;
  SaverWindow window;
};

// The saver window shown on the screens given, then its events recorded,
// or, with `real`, handled by the real program.
class Saver final : public EventSink {
 public:
  explicit Saver(const std::vector<FakeScreen>& screens, bool real = false) {
    resetScreens(screens);
    SetUpOnly setUp;
    testPlatform().SetEventSink(&setUp);
    testPlatform().Load(form1Design());
    if (real) {
      program = std::make_unique<Program>(testPlatform(), options);
    } else {
      testPlatform().SetEventSink(this);
    }
    QApplication::processEvents();
  }
  ~Saver() override {
    testPlatform().SetEventSink(nullptr);
    // Back to a count of 0, whether the saver's end has shown it already or not.
    for (int n = testPlatform().ShowCursor(TRUE); n != 0;) n = testPlatform().ShowCursor(n > 0 ? FALSE : TRUE);
    testPlatform().Unload(Obj::Form1);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  bool handles(Obj, EventName) const override { return true; }
  void handle(const Event& e) override {
    std::string line = std::string(objName(e.obj)) + " " + eventNameText(e.name);
    if (isMouseEvent(e.name)) {
      line += " " + std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y));
    }
    seen.push_back(line);
  }
  std::vector<std::string> seen;
  RunOptions options;
  std::unique_ptr<Program> program;
};

TEST(QtMonitorCovers, EveryOtherMonitorGetsABlackTopmostCoverOffTheTaskbar) {
  Saver saver({kPrimary, kRight, kMirror, {"below", 0, 1024, 800, 600}});
  EXPECT_EQ(form1()->geometry(), QRect(0, 0, 1280, 1024)) << "the scene stays on the primary screen";
  EXPECT_EQ(coverPlaces(), (std::vector<std::string>{"0,1024 800x600", "1280,0 1280x1024"}))
      << "the mirror of the primary shows the scene and is not covered";
  for (QWidget* w : covers()) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_NE(w, form1());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "on top, as the saver window was made";
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool) << "a tool window has no taskbar entry";
    EXPECT_NE(w->windowTitle(), "Form1") << "tools that look for the saver window by name find it alone";
    const QImage shown = w->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::black));
  }
  expectEveryMonitorCoveredOrShowingTheScene("at the start");
}

TEST(QtMonitorCovers, InputOnACoverIsTheSaverWindowsInTwipsFromItsCorner) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> act;
    std::vector<std::string> events;
  };
  // The cover on the right starts 1280 pixels, 19200 twips, from Form1's corner.
  const std::vector<Case> cases = {
      {"a key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, {"Form1 KeyDown", "Form1 KeyPress"}},
      {"a key with no text", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); }, {"Form1 KeyDown"}},
      {"a press",
       [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 20)); },
       {"Form1 MouseDown 19350 300"}},
      {"a release",
       [](QWidget* w) { QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(4, 2)); },
       {"Form1 MouseUp 19260 30", "Form1 Click"}},
      {"a move", [](QWidget* w) { QTest::mouseMove(w, QPoint(100, 200)); }, {"Form1 MouseMove 20700 3000"}},
  };
  for (const Case& c : cases) {
    Saver saver({kPrimary, kRight});
    ASSERT_EQ(covers().size(), 1u) << c.what;
    c.act(covers()[0]);
    QApplication::processEvents();
    std::vector<std::string> seen;
    // Qt may report where the pointer rests first; only our events count here.
    for (const std::string& e : saver.seen) {
      if (e.rfind("Form1 ", 0) == 0) seen.push_back(e);
    }
    EXPECT_EQ(seen, c.events) << c.what;
  }
  // And through the real handlers: the saver ends as it does for the window.
  for (const char* what : {"key", "button", "pointer moved"}) {
    Saver saver({kPrimary, kRight}, true);
    QWidget* cover = covers().at(0);
    bool ended = false;
    try {
      if (what == std::string("key")) QTest::keyClick(cover, Qt::Key_Space);
      if (what == std::string("button")) QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(30, 30));
      if (what == std::string("pointer moved")) {
        QTest::mouseMove(cover, QPoint(30, 30));
        QApplication::processEvents();
        EXPECT_EQ(saver.program->inputWatch.lastMouseX, 19650) << "the first report records where it rests";
        QTest::mouseMove(cover, QPoint(31, 30));
      }
      QApplication::processEvents();
    } catch (const ProgramEnded& e) {
      ended = true;
      EXPECT_EQ(e.status, 0) << what;
    }
    EXPECT_TRUE(ended) << what << " on a cover ends the saver";
  }
}

TEST(QtMonitorCovers, MonitorsChangedWhileItRunsAreCoveredAgain) {
  struct Case {
    const char* what;
    std::vector<FakeScreen> after;
    std::vector<std::string> places;
  };
  const FakeScreen below{"below", 0, 1024, 800, 600};
  const std::vector<Case> cases = {
      {"one added", {kPrimary, kRight, below}, {"0,1024 800x600", "1280,0 1280x1024"}},
      {"one removed", {kPrimary}, {}},
      {"one made smaller", {kPrimary, {"right", 1280, 0, 1024, 768}}, {"1280,0 1024x768"}},
      {"one moved", {kPrimary, {"right", -1024, 0, 1024, 768}}, {"-1024,0 1024x768"}},
      {"one moved onto the scene's", {kPrimary, {"right", 640, 0, 1280, 1024}}, {}},
      {"one removed and another added", {kPrimary, below}, {"0,1024 800x600"}},
      // The primary screen goes: Form1's screen is another now, nothing crashes,
      // and every monitor still shows the scene or a cover.
      {"the primary removed", {kRight, below}, {"0,1024 800x600", "1280,0 1280x1024"}},
  };
  for (const Case& c : cases) {
    Saver saver({kPrimary, kRight});
    ASSERT_EQ(coverPlaces(), std::vector<std::string>{"1280,0 1280x1024"}) << c.what;
    setScreens(c.after);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(coverPlaces(), c.places) << c.what;
    expectEveryMonitorCoveredOrShowingTheScene(c.what);
    for (QWidget* w : covers()) {
      EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.what << ": a new cover is on top too";
    }
    // Input still reaches the saver window from any cover left.
    if (!covers().empty()) {
      saver.seen.clear();
      QTest::keyClick(covers().back(), Qt::Key_B);
      QApplication::processEvents();
      EXPECT_FALSE(saver.seen.empty()) << c.what << ": a key on a cover is the saver window's";
    }
  }
}

TEST(QtMonitorCovers, NoneOnceTheSaverWindowGoesNorForTheDialogNorBeforeTheWindowIsShown) {
  {
    Saver saver({kPrimary, kRight});
    EXPECT_EQ(covers().size(), 1u);
  }
  EXPECT_TRUE(covers().empty()) << "unloaded with the saver window";
  testPlatform().Load(form1Design());
  EXPECT_TRUE(covers().empty()) << "loaded, not shown: the preview and the host's window have no covers";
  testPlatform().Unload(Obj::Form1);
  testPlatform().Show(form2Design());
  QApplication::processEvents();
  EXPECT_TRUE(covers().empty()) << "the settings dialog covers nothing";
  testPlatform().Unload(Obj::Form2);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace gribolin
