// The Qt backend with real widgets and real input events, on Qt's offscreen
// platform and on a real X server, where the server draws the saver window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtMath>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/palette.h"
#include "backends/qt/event_gate.h"
#include "backends/qt/qt_platform.h"
#include "qt_test_platform.h"
#include "backends/qt/forms.h"
#include "backends/qt/screen_saver_inhibit.h"
#include "backends/qt/wayland_surface.h"
#include "scene/saver_window.h"
#include "settings/settings_dialog.h"
#include "startup/program.h"

namespace gribolin {
namespace {

QWidget* widget(Obj o) { return static_cast<QWidget*>(testPlatform().widgetOf(o)); }

// What the window shows on the screen, as the screen has it: in the
// display's own pixels, which at a device pixel ratio above 1 are smaller
// than the logical ones the tests place things in.
QImage onScreen(QWidget* form) { return form->screen()->grabWindow(form->winId()).toImage(); }

qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// The colour shown at a logical pixel (its top-left device pixel).
QColor colourAt(const QImage& screen, QPoint logical) {
  return screen.pixelColor(QPoint(qFloor(logical.x() * ratio()), qFloor(logical.y() * ratio())));
}

// What shows in a logical rectangle.
QImage part(const QImage& screen, const QRect& logical) {
  const qreal r = ratio();
  return screen.copy(QRect(qRound(logical.x() * r), qRound(logical.y() * r), qRound(logical.width() * r),
                           qRound(logical.height() * r)));
}

// The device pixels of a logical one.
QRect devicePixels(QPoint logical) {
  const qreal r = ratio();
  return QRect(QPoint(qRound(logical.x() * r), qRound(logical.y() * r)),
               QPoint(qRound((logical.x() + 1) * r) - 1, qRound((logical.y() + 1) * r) - 1));
}

// Whether every device pixel of a logical one shows `colour`.
bool allOf(const QImage& screen, QPoint logical, QColor colour) {
  const QRect d = devicePixels(logical);
  for (int y = d.top(); y <= d.bottom(); ++y) {
    for (int x = d.left(); x <= d.right(); ++x) {
      if (screen.pixelColor(x, y) != colour) return false;
    }
  }
  return true;
}

int toPixelsForTest(float twips) {
  return static_cast<int>(std::nearbyint(twips / testPlatform().ScreenMetrics().twipsPerPixelX));
}

// Moves a holder to a place given in pixels.
void moveTo(Obj holder, QPoint px) {
  const ScreenSize s = testPlatform().ScreenMetrics();
  testPlatform().Move(holder, static_cast<float>(px.x()) * s.twipsPerPixelX,
                      static_cast<float>(px.y()) * s.twipsPerPixelY);
}

// Runs the saver's set-up only: the window is then shown, topmost and ready
// for its first frame.
class SetUpOnly final : public EventSink {
 public:
  SetUpOnly() : shutdown(testPlatform(), options), window(testPlatform(), options, shared, shutdown) {
    options.seed = 5.0f;
  }
  bool handles(Obj obj, EventName name) const override { return obj == Obj::Form1 && name == EventName::Load; }
  void handle(const Event&) override { window.setUp(); }
  RunOptions options;
  SharedState shared;
  Shutdown shutdown;
  SaverWindow window;
};

// Runs the real program's handlers on a loaded saver window.
struct Saver {
  Saver() {
    SetUpOnly setUp;
    testPlatform().SetEventSink(&setUp);
    testPlatform().Load(form1Design());
    program = std::make_unique<Program>(testPlatform(), options);
    QApplication::processEvents();
  }
  ~Saver() {
    testPlatform().SetEventSink(nullptr);
    testPlatform().Unload(Obj::Form1);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // True when `act` ended the saver through EndSaver.
  template <typename F>
  bool ends(F act) {
    try {
      act();
      QApplication::processEvents();
    } catch (const ProgramEnded&) {
      return true;
    }
    return false;
  }
  RunOptions options;
  std::unique_ptr<Program> program;
};

TEST(QtSaverWindow, FramelessFullScreenOnTopWithBlankCursorBeforeTheFirstFrame) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // A tool window has no taskbar entry.
  EXPECT_EQ(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_TRUE(form->windowState().testFlag(Qt::WindowFullScreen));
  EXPECT_FALSE(form->windowIcon().isNull()) << "the program's icon";
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));
  testPlatform().YieldToEvents(0.0);
  EXPECT_EQ(colourAt(onScreen(form), QPoint(2, 2)), QColor(Qt::black)) << "black where nothing is drawn";
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  // Six holders on it, each the size of its group's pictures.
  const int widths[6] = {65, 67, 70, 77, 73, 66};
  for (int n = 0; n < 6; ++n) {
    QWidget* h = widget(foto(n));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parentWidget(), form);
    EXPECT_EQ(h->width(), widths[n]);
  }
  testPlatform().ShowCursor(TRUE);
}

// Forms other than the program's two, varied one field at a time: the
// window Qt makes follows the design record's fields.
TEST(QtForms, TheWindowFollowsTheDesignRecord) {
  struct Case {
    const char* what;
    void (*vary)(FormDesign&);
    Qt::WindowType type;
    bool frameless;
    bool systemMenu;  // a window menu and its buttons in a title bar
    bool black;
  };
  const Case cases[] = {
      {"the dialog as designed", [](FormDesign&) {}, Qt::Tool, true, false, false},
      {"in the taskbar", [](FormDesign& d) { d.showInTaskbar = true; }, Qt::Window, true, false, false},
      {"with a border, no control box",
       [](FormDesign& d) {
         d.borderless = false;
         d.showInTaskbar = true;
       },
       Qt::Window, false, false, false},
      {"with a border and a control box",
       [](FormDesign& d) {
         d.borderless = false;
         d.showInTaskbar = true;
         d.controlBox = true;
       },
       Qt::Window, false, true, false},
      {"black", [](FormDesign& d) { d.blackBackground = true; }, Qt::Tool, true, false, true},
  };
  for (const Case& c : cases) {
    FormDesign design = form2Design();
    c.vary(design);
    testPlatform().Load(design);
    auto* form = widget(Obj::Form2);
    ASSERT_NE(form, nullptr) << c.what;
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, c.type) << c.what;
    EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.frameless) << c.what;
    if (!c.frameless) {
      EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.systemMenu) << c.what;
      EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.systemMenu) << c.what;
    }
    EXPECT_EQ(form->palette().color(QPalette::Window) == QColor(Qt::black), c.black) << c.what;
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowFullScreen)) << c.what;
    testPlatform().Unload(Obj::Form2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Where Tab takes the focus from `from`, as a user's key does.
QWidget* afterTab(QWidget* from) {
  from->setFocus();
  QTest::keyClick(from->window()->windowHandle(), Qt::Key_Tab);
  return QApplication::focusWidget();
}

// The tab order and the first focus come from the tab indexes, not from the
// order the controls are listed in.
TEST(QtForms, TabGoesByTabIndex) {
  // As designed the button (listed last) comes first; turned round, the bar.
  for (const bool turned : {false, true}) {
    FormDesign design = form2Design();
    for (ControlDesign& c : design.controls) {
      if (turned && c.id == Obj::barra) c.tabIndex = 0;
      if (turned && c.id == Obj::command1) c.tabIndex = 4;
    }
    testPlatform().Show(design);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(Obj::Form2)));
    QWidget* first = widget(turned ? Obj::barra : Obj::command1);
    QWidget* second = widget(turned ? Obj::command1 : Obj::barra);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), first) << "the first in tab order has the focus; turned " << turned;
    EXPECT_EQ(afterTab(first), second) << turned;
    EXPECT_EQ(afterTab(second), first) << "and round again; turned " << turned;
    testPlatform().Unload(Obj::Form2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  {
    // The saver window's holders, with no handlers: a key would end the saver.
    SetUpOnly setUp;
    testPlatform().SetEventSink(&setUp);
    testPlatform().Load(form1Design());
    testPlatform().SetEventSink(nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(Obj::Form1)));
    for (int n = 0; n + 1 < kHolderCount; ++n)
      EXPECT_EQ(afterTab(widget(foto(n))), widget(foto(n + 1))) << "from foto" << n;
    // The window takes the focus too: it comes after the last holder.
    EXPECT_EQ(afterTab(widget(Obj::foto5)), widget(Obj::Form1));
    EXPECT_EQ(afterTab(widget(Obj::Form1)), widget(Obj::foto0));
    testPlatform().ShowCursor(TRUE);
    testPlatform().Unload(Obj::Form1);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Draws before the window shows, then shows it, as a Load handler might.
class DrawsBeforeShowing final : public EventSink {
 public:
  bool handles(Obj obj, EventName name) const override { return obj == Obj::Form1 && name == EventName::Load; }
  void handle(const Event&) override {
    Platform& p = testPlatform();
    p.SetPixelV(p.hDC(Obj::Form1), 40, 50, PaletteColour(14));
    p.SetCurrentX(Obj::Form1, 600.0f);
    p.SetCurrentY(Obj::Form1, 1500.0f);
    p.SetForeColor(Obj::Form1, PaletteColour(12));
    p.PrintLine(Obj::Form1, "Mamma mia!");
    p.Show(form1Design());
  }
};

TEST(QtSaverWindow, WhatWasDrawnBeforeItShowedIsOnTheScreen) {
  DrawsBeforeShowing sink;
  testPlatform().SetEventSink(&sink);
  testPlatform().Load(form1Design());
  testPlatform().SetEventSink(nullptr);
  QWidget* form = widget(Obj::Form1);
  if (QGuiApplication::platformName() == "xcb") {
    EXPECT_TRUE(form->testAttribute(Qt::WA_PaintOnScreen)) << "on X11 the server draws the window once shown";
  }
  testPlatform().YieldToEvents(0.0);
  QApplication::processEvents();
  testPlatform().YieldToEvents(0.0);
  const QImage screen = onScreen(form);
  EXPECT_EQ(colourAt(screen, QPoint(40, 50)), QColor(0xFF, 0xFF, 0x55)) << "the pixel";
  // The phrase: some pixels of its colour where it was printed (600, 1500 twips).
  const QPoint at(toPixelsForTest(600.0f), toPixelsForTest(1500.0f));
  int lit = 0;
  for (int y = at.y(); y < at.y() + 20; ++y) {
    for (int x = at.x(); x < at.x() + 80; ++x)
      lit += colourAt(screen, QPoint(x, y)) == QColor(0xFF, 0x55, 0x55) ? 1 : 0;
  }
  EXPECT_GT(lit, 10) << "the phrase";
  testPlatform().Unload(Obj::Form1);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QtSaverWindow, KeysAndButtonsEndThePointerAcrossAHolderDoesNot) {
  {
    Saver saver;
    EXPECT_TRUE(saver.ends([] { QTest::keyClick(widget(Obj::Form1), Qt::Key_A); })) << "key to the window";
  }
  {
    Saver saver;
    QWidget* holder = widget(Obj::foto3);
    holder->setFocus();
    EXPECT_TRUE(saver.ends([&] { QTest::keyClick(holder, Qt::Key_Shift); })) << "key to a focused holder";
  }
  {
    Saver saver;
    EXPECT_TRUE(saver.ends([] { QTest::mousePress(widget(Obj::foto2), Qt::LeftButton, {}, QPoint(5, 5)); }))
        << "button on a holder";
  }
  {
    // Through the window, as the display system delivers it: the press
    // finds the holder under it.
    Saver saver;
    moveTo(Obj::foto4, QPoint(200, 150));
    testPlatform().YieldToEvents(0.0);
    QWindow* window = widget(Obj::Form1)->windowHandle();
    EXPECT_TRUE(saver.ends([&] { QTest::mousePress(window, Qt::LeftButton, {}, QPoint(210, 160)); }))
        << "button over a holder";
    EXPECT_EQ(saver.program->inputWatch.lastMouseX, 0) << "the window itself saw nothing";
  }
  {
    Saver saver;
    QWidget* holder = widget(Obj::foto1);
    EXPECT_FALSE(saver.ends([&] {
      for (int x = 1; x < holder->width() - 1; x += 3) QTest::mouseMove(holder, QPoint(x, 10));
    })) << "the pointer moving only across a holder";
    EXPECT_EQ(saver.program->inputWatch.lastMouseX, 0) << "the window saw no move";
    EXPECT_TRUE(saver.ends([] { QTest::mouseRelease(widget(Obj::Form1), Qt::LeftButton, {}, QPoint(3, 3)); }))
        << "a button released over the window";
  }
}

// Qt takes Tab and Shift+Tab for moving the focus before a widget sees them
// as keys; in the saver they are keys like any other.
TEST(QtSaverWindow, TabAndShiftTabEndItWhereverTheFocusIs) {
  struct Case {
    const char* what;
    Obj focused;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"Tab to the window", Obj::Form1, Qt::Key_Tab, Qt::NoModifier},
      {"Tab to a focused holder", Obj::foto2, Qt::Key_Tab, Qt::NoModifier},
      {"Shift+Tab to the window", Obj::Form1, Qt::Key_Backtab, Qt::ShiftModifier},
      {"Shift+Tab to a focused holder", Obj::foto5, Qt::Key_Backtab, Qt::ShiftModifier},
      {"Tab with Shift to a focused holder", Obj::foto0, Qt::Key_Tab, Qt::ShiftModifier},
  };
  for (const Case& c : cases) {
    Saver saver;
    QWidget* target = widget(c.focused);
    // A widget takes the focus only in the active window, and on X11 the
    // window becomes active when the server says so, some time after it shows.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(Obj::Form1))) << c.what;
    target->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(target->hasFocus()) << c.what << ": it can take the focus";
    EXPECT_TRUE(saver.ends([&] { QTest::keyClick(target, c.key, c.modifiers); })) << c.what;
    EXPECT_TRUE(target->hasFocus()) << c.what << ": the focus stayed";
  }
}

// A close from the window system ends the saver as a signal does, through
// QueryUnload and EndSaver, rather than leaving it hidden and running.
TEST(QtSaverWindow, AWindowSystemCloseEndsIt) {
  Saver saver;
  EXPECT_TRUE(saver.ends([] { widget(Obj::Form1)->windowHandle()->close(); }));
  EXPECT_TRUE(widget(Obj::Form1)->isVisible()) << "ended by the program, not hidden by Qt";
}

TEST(QtSaverWindow, TextReprintedInBlackLeavesNoPixelChanged) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  p.YieldToEvents(0.0);
  const QImage before = onScreen(form);
  for (COLORREF colour : {PaletteColour(14), PaletteColour(3), PaletteColour(0)}) {
    p.SetCurrentX(Obj::Form1, 300.0f);
    p.SetCurrentY(Obj::Form1, 4000.0f);
    p.SetForeColor(Obj::Form1, colour);
    p.PrintLine(Obj::Form1, "Ma guarda un po' chi si vede da queste parti!!!");
    p.YieldToEvents(0.0);
    if (colour == PaletteColour(14)) {
      EXPECT_NE(onScreen(form), before) << "the phrase shows";
    }
  }
  EXPECT_EQ(onScreen(form), before);
}

TEST(QtSaverWindow, HoldersMoveAboveTheDrawingTheLaterAboveTheEarlier) {
  Saver saver;
  if (QGuiApplication::platformName() == "xcb") {
    EXPECT_TRUE(widget(Obj::Form1)->testAttribute(Qt::WA_PaintOnScreen)) << "on X11 the server draws the window";
  }
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  // Inside the smallest screen the tests meet, Qt's offscreen one of 800 x
  // 800, with the other holders in a row below, out of the way.
  const QPoint a(100, 100), b(400, 300), c(600, 100);
  for (int n = 2; n < 6; ++n) moveTo(foto(n), QPoint(100 * n, 650));
  moveTo(Obj::foto0, a);
  moveTo(Obj::foto1, c);
  p.YieldToEvents(0.0);
  const QRect zero(a, widget(Obj::foto0)->size()), one(c, widget(Obj::foto1)->size());
  const QImage picture0 = part(onScreen(form), zero), picture1 = part(onScreen(form), one);
  ASSERT_NE(picture0, QImage(picture0.size(), picture0.format())) << "a picture shows";
  // A pixel under the holder stays hidden until the holder moves off it.
  const QPoint under = a + QPoint(10, 10);
  p.SetPixelV(p.hDC(Obj::Form1), under.x(), under.y(), PaletteColour(14));
  p.YieldToEvents(0.0);
  EXPECT_EQ(part(onScreen(form), zero), picture0) << "the holder is above the drawing";
  moveTo(Obj::foto0, b);
  p.YieldToEvents(0.0);
  QImage screen = onScreen(form);
  EXPECT_EQ(part(screen, QRect(b, zero.size())), picture0) << "the picture at its new place";
  EXPECT_EQ(colourAt(screen, under), QColor(0xFF, 0xFF, 0x55)) << "the drawing it uncovered";
  EXPECT_EQ(colourAt(screen, a + QPoint(30, 30)), QColor(Qt::black));
  // foto1 partly over foto0: the later holder is the upper one.
  const QPoint overlap = b + QPoint(20, 30);
  moveTo(Obj::foto1, overlap);
  p.YieldToEvents(0.0);
  screen = onScreen(form);
  EXPECT_EQ(part(screen, QRect(overlap, one.size())), picture1);
  EXPECT_EQ(part(screen, QRect(b, QSize(20, 30))), part(picture0, QRect(0, 0, 20, 30))) << "foto0 where foto1 is not";
  moveTo(Obj::foto1, c);
  p.YieldToEvents(0.0);
  EXPECT_EQ(part(onScreen(form), QRect(b, zero.size())), picture0) << "foto0 whole again";
  // A new picture in a holder shows at once.
  p.SetPicture(Obj::foto0, 3);
  p.YieldToEvents(0.0);
  EXPECT_NE(part(onScreen(form), QRect(b, zero.size())), picture0);
}

// The end of a paced frame: a yield that waits until a moment just ahead.
void endFrame() { testPlatform().YieldToEvents(testPlatform().Now() + 0.001); }

// Out of the way of the tests below: every holder in a row at the bottom.
void holdersToTheBottomRow() {
  for (int n = 0; n < 6; ++n) moveTo(foto(n), QPoint(100 * n, 650));
}

// A few yellow and grey pixels scattered over a square, so that a wrong
// strip of it shows.
void speckle(QRect square) {
  Platform& p = testPlatform();
  for (int y = square.top(); y <= square.bottom(); y += 3) {
    for (int x = square.left() + y % 5; x <= square.right(); x += 5) {
      p.SetPixelV(p.hDC(Obj::Form1), x, y, PaletteColour((x + y) % 2 == 0 ? 14 : 7));
    }
  }
}

TEST(QtSaverWindow, AHolderMovedAPixelOrTwoLeavesNothingBehindInEitherDirection) {
  struct Step {
    const char* what;
    std::vector<QPoint> moves;  // from the start, the last one where it ends
    bool paced;                 // the moves in one paced frame, with yields between
  };
  const Step steps[] = {
      {"right", {{1, 0}}, false},
      {"left", {{-1, 0}}, false},
      {"down", {{0, 1}}, false},
      {"up", {{0, -1}}, false},
      {"two right, one up", {{2, -1}}, false},
      {"two left, two down", {{-2, 2}}, false},
      {"through places in one frame", {{3, 0}, {3, 3}, {1, 2}}, true},
      {"back to where it was in one frame", {{2, 2}, {0, 0}}, true},
      {"more than its size in one frame", {{90, 0}, {150, 40}}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Saver saver;
    QWidget* form = widget(Obj::Form1);
    Platform& p = testPlatform();
    holdersToTheBottomRow();
    // Off the screen while the drawing alone is read.
    moveTo(Obj::foto0, QPoint(-200, -200));
    const QPoint start(200, 200);
    speckle(QRect(start - QPoint(10, 10), QSize(260, 160)));
    p.YieldToEvents(0.0);
    const QImage drawing = onScreen(form);
    moveTo(Obj::foto0, start);
    p.YieldToEvents(0.0);
    const QSize size = widget(Obj::foto0)->size();
    const QImage picture = part(onScreen(form), QRect(start, size));
    ASSERT_NE(picture, part(drawing, QRect(start, size))) << "the picture shows";
    if (step.paced) endFrame();
    for (const QPoint& d : step.moves) {
      moveTo(Obj::foto0, start + d);
      if (step.paced) p.YieldToEvents(0.0);
    }
    if (step.paced) {
      endFrame();
    } else {
      p.YieldToEvents(0.0);
    }
    QImage expected = drawing;
    {
      QPainter painter(&expected);
      // Both images know their device pixel ratio: the painter works in logical pixels.
      painter.drawImage(start + step.moves.back(), picture);
    }
    EXPECT_EQ(onScreen(form), expected) << "the picture at its last place, the drawing everywhere else";
  }
}

TEST(QtSaverWindow, APhrasePrintedAgainInAnotherColourChangesExactlyItsGlyphs) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  holdersToTheBottomRow();
  const QPoint at(120, 300);
  speckle(QRect(at - QPoint(5, 5), QSize(300, 30)));
  // A holder over the end of the line: it stays above the phrase.
  moveTo(Obj::foto2, at + QPoint(150, -40));
  p.YieldToEvents(0.0);
  const QImage before = onScreen(form);
  const ScreenSize s = p.ScreenMetrics();
  auto print = [&](int colour) {
    p.SetCurrentX(Obj::Form1, static_cast<float>(at.x()) * s.twipsPerPixelX);
    p.SetCurrentY(Obj::Form1, static_cast<float>(at.y()) * s.twipsPerPixelY);
    p.SetForeColor(Obj::Form1, PaletteColour(colour));
    p.PrintLine(Obj::Form1, "Ma guarda un po' chi si vede da queste parti!!!");
  };
  print(12);
  p.YieldToEvents(0.0);
  const QImage red = onScreen(form);
  // The glyphs: what the first print changed.
  QImage glyphs(before.size(), QImage::Format_Mono);
  glyphs.fill(0);
  int count = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (red.pixel(x, y) == before.pixel(x, y)) continue;
      glyphs.setPixel(x, y, 1);
      ++count;
    }
  }
  ASSERT_GT(count, 100) << "the phrase shows";
  const QRect holder(at + QPoint(150, -40), widget(Obj::foto2)->size());
  EXPECT_EQ(part(red, holder), part(before, holder)) << "the holder above the phrase";
  // Twice in one paced frame, as the saver does at a tick: the later shows.
  endFrame();
  print(9);
  p.YieldToEvents(0.0);
  print(10);
  endFrame();
  const QImage green = onScreen(form);
  const QColor lightGreen(0x55, 0xFF, 0x55);
  int wrong = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      const bool glyph = glyphs.pixelIndex(x, y) == 1;
      if (glyph ? green.pixelColor(x, y) != lightGreen : green.pixel(x, y) != before.pixel(x, y)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that are not the new colour on a glyph or not as they were elsewhere";
}

TEST(QtSaverWindow, OfTwoPixelsDrawnAtOnePlaceInAFrameTheLaterShows) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  holdersToTheBottomRow();
  p.YieldToEvents(0.0);
  const QPoint a(300, 100), b(301, 100);
  endFrame();
  p.SetPixelV(p.hDC(Obj::Form1), a.x(), a.y(), PaletteColour(14));
  p.SetPixelV(p.hDC(Obj::Form1), b.x(), b.y(), PaletteColour(15));
  p.SetPixelV(p.hDC(Obj::Form1), a.x(), a.y(), PaletteColour(7));
  p.SetPixelV(p.hDC(Obj::Form1), b.x(), b.y(), PaletteColour(0));
  endFrame();
  const QImage screen = onScreen(form);
  EXPECT_EQ(colourAt(screen, a), QColor(0xAA, 0xAA, 0xAA));
  EXPECT_EQ(colourAt(screen, b), QColor(Qt::black));
  // With a phrase in the same frame, what is drawn later is on top.
  const ScreenSize s = p.ScreenMetrics();
  auto print = [&](int colour) {
    p.SetCurrentX(Obj::Form1, 100.0f * s.twipsPerPixelX);
    p.SetCurrentY(Obj::Form1, 400.0f * s.twipsPerPixelY);
    p.SetForeColor(Obj::Form1, PaletteColour(colour));
    p.PrintLine(Obj::Form1, "Evviva");
  };
  const QImage empty = onScreen(form);
  print(15);
  endFrame();
  const QImage white = onScreen(form);
  QPoint glyph(-1, -1), gap(-1, -1);
  for (int y = 400; y < 420; ++y) {
    for (int x = 100; x < 130; ++x) {
      if (allOf(white, QPoint(x, y), Qt::white)) glyph = QPoint(x, y);
      if (allOf(white, QPoint(x, y), Qt::black) && x > 101) gap = QPoint(x, y);
    }
  }
  ASSERT_NE(glyph, QPoint(-1, -1)) << "the phrase shows";
  ASSERT_NE(gap, QPoint(-1, -1));
  const QColor yellow(0xFF, 0xFF, 0x55);
  p.SetPixelV(p.hDC(Obj::Form1), glyph.x(), glyph.y(), PaletteColour(14));
  p.SetPixelV(p.hDC(Obj::Form1), gap.x(), gap.y(), PaletteColour(14));
  print(15);
  endFrame();
  EXPECT_EQ(colourAt(onScreen(form), glyph), QColor(Qt::white)) << "the phrase over the pixel before it";
  EXPECT_EQ(colourAt(onScreen(form), gap), yellow) << "beside a glyph the pixel stays";
  print(0);
  p.SetPixelV(p.hDC(Obj::Form1), glyph.x(), glyph.y(), PaletteColour(14));
  endFrame();
  EXPECT_EQ(colourAt(onScreen(form), glyph), yellow) << "the pixel over the phrase before it";
  QImage expected = empty;
  {
    QPainter painter(&expected);
    // The image knows its device pixel ratio: the painter works in logical pixels.
    for (QPoint at : {glyph, gap}) painter.fillRect(QRect(at, QSize(1, 1)), yellow);
  }
  EXPECT_EQ(onScreen(form), expected) << "the black phrase wiped its glyphs and nothing else";
}

// The phrase printed last is kept at hand: a different one must still be
// laid out as itself, and the first one found again as it was.
TEST(QtSaverWindow, PhrasesPrintedInTurnEachShowTheirOwnGlyphs) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  holdersToTheBottomRow();
  const ScreenSize s = p.ScreenMetrics();
  const char* lines[] = {"Ciao", "Arrivederci a tutti", "Ciao", "Ciao"};
  for (int n = 0; n < 4; ++n) {
    p.SetCurrentX(Obj::Form1, 100.0f * s.twipsPerPixelX);
    p.SetCurrentY(Obj::Form1, static_cast<float>(100 + 60 * n) * s.twipsPerPixelY);
    p.SetForeColor(Obj::Form1, PaletteColour(15));
    p.PrintLine(Obj::Form1, lines[n]);
  }
  p.YieldToEvents(0.0);
  const QImage screen = onScreen(form);
  auto line = [&](int n) { return part(screen, QRect(90, 95 + 60 * n, 400, 40)); };
  auto white = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    }
    return count;
  };
  ASSERT_GT(white(line(0)), 20) << "the phrase shows";
  EXPECT_GT(white(line(1)), white(line(0)) + 20) << "the longer phrase, not the one printed before it";
  EXPECT_EQ(line(2), line(0)) << "the first phrase again, after another";
  EXPECT_EQ(line(3), line(0)) << "the same phrase twice running";
}

TEST(QtSaverWindow, AWindowThatCoveredItLeavesNothingBehind) {
  Saver saver;
  QWidget* form = widget(Obj::Form1);
  Platform& p = testPlatform();
  p.SetPixelV(p.hDC(Obj::Form1), 50, 60, PaletteColour(14));
  // Under the window that comes over it: one head whole, one in part.
  moveTo(Obj::foto0, QPoint(150, 40));
  moveTo(Obj::foto1, QPoint(280, 150));
  p.YieldToEvents(0.0);
  const QImage before = onScreen(form);
  {
    QWidget cover;
    cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    cover.setGeometry(20, 20, 300, 200);
    cover.setAutoFillBackground(true);
    QPalette white = cover.palette();
    white.setColor(QPalette::Window, Qt::white);
    cover.setPalette(white);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    if (QGuiApplication::platformName() == "xcb") {
      EXPECT_NE(onScreen(form), before) << "the other window is over the saver's";
    }
  }
  // What it uncovered is shown again once the display system has said so.
  QImage after;
  for (int tries = 0; tries < 100; ++tries) {
    p.YieldToEvents(0.0);
    after = onScreen(form);
    if (after == before) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(after, before);
}

// Records the events the backend delivers, and in which yield.
class Recorder final : public EventSink {
 public:
  bool handles(Obj, EventName) const override { return true; }
  void handle(const Event& e) override { seen.push_back(e); }
  std::vector<Event> seen;
};

struct Yields {
  Yields() {
    SetUpOnly setUp;
    testPlatform().SetEventSink(&setUp);
    testPlatform().Load(form1Design());
    testPlatform().SetEventSink(&recorder);
    // Two passes leave nothing pending, so the next yield starts idle.
    testPlatform().YieldToEvents(0.0);
    testPlatform().YieldToEvents(0.0);
    recorder.seen.clear();
  }
  ~Yields() {
    testPlatform().SetEventSink(nullptr);
    testPlatform().ShowCursor(TRUE);
    testPlatform().Unload(Obj::Form1);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  bool delivered(Obj obj, EventName name) const {
    for (const Event& e : recorder.seen) {
      if (e.obj == obj && e.name == name) return true;
    }
    return false;
  }
  Recorder recorder;
};

TEST(QtYield, TheGateOpensForWakeUpsForTheTimerAndAfterAWhile) {
  testPlatform();
  EventGate gate;
  ASSERT_TRUE(gate.arm());
  gate.mayHaveWork(0.0);  // takes the wake-ups of arming itself
  gate.timerStarted(10.0, 1.0);
  gate.passed(10.0);
  EXPECT_FALSE(gate.mayHaveWork(10.001)) << "nothing woke the loop";
  EventGate::notePending();
  EXPECT_TRUE(gate.mayHaveWork(10.001)) << "a wake-up opens it once";
  EXPECT_FALSE(gate.mayHaveWork(10.001));
  EXPECT_TRUE(gate.mayHaveWork(10.0 + EventGate::kLongestClosed)) << "the toolkit's own timers get their turn";
  // From here on a pass every millisecond, as in a busy frame loop.
  for (double t = 10.5; t < 10.9985; t += 0.001) {
    gate.passed(t);
    EXPECT_FALSE(gate.mayHaveWork(t + 0.0005)) << t;
  }
  gate.passed(10.9989);
  EXPECT_TRUE(gate.mayHaveWork(10.9991)) << "open just before the timer is due";
  // A tick that comes late keeps the timer's own schedule: next due at 12.
  gate.timerFired(11.004);
  gate.passed(11.9985);
  EXPECT_TRUE(gate.mayHaveWork(11.9991));
  // One that comes later than a whole period restarts it.
  gate.timerFired(14.5);
  gate.passed(15.0);
  EXPECT_FALSE(gate.mayHaveWork(15.0005));
  gate.passed(15.4985);
  EXPECT_TRUE(gate.mayHaveWork(15.4991));
}

TEST(QtYield, AQuietSleepEndsAtAWakeUpOfTheEventLoopFromAnotherThreadOrASignal) {
  testPlatform();
  EventGate gate;
  ASSERT_TRUE(gate.arm());
  gate.mayHaveWork(0.0);  // takes the wake-ups of arming itself
  gate.passed(10.0);
  EXPECT_NEAR(gate.quietFor(10.01, 1.0), EventGate::kLongestQuiet - 0.01, 1e-9) << "until a full pass is due";
  EXPECT_NEAR(gate.quietFor(10.01, 0.01), 0.01, 1e-9) << "or until the frame is due";
  EXPECT_EQ(gate.quietFor(10.0 + EventGate::kLongestQuiet, 1.0), 0.0);
  gate.timerStarted(10.0, 0.02);
  EXPECT_NEAR(gate.quietFor(10.01, 1.0), 0.009, 1e-9) << "until the timer is due";
  // Ten seconds asked for: a wake-up must end the sleep long before.
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::None));
  });
  EXPECT_TRUE(gate.sleepQuietly(10.0)) << "woken by an event posted from another thread";
  poster.join();
  EXPECT_EQ(gate.quietFor(10.01, 1.0), 0.0) << "after a wake-up a pass is due";
  gate.passStarts(10.01);
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EventGate::notePending();
  });
  EXPECT_TRUE(gate.sleepQuietly(10.0)) << "woken as the signal handler does it";
  signaller.join();
  gate.passStarts(10.02);
  EXPECT_FALSE(gate.sleepQuietly(0.001)) << "nothing came";
  QCoreApplication::processEvents();
}

TEST(QtYield, ACheapYieldStillHandlesWhatIsPendingWhenItStarts) {
  ASSERT_TRUE(testPlatform().yieldsAreGated()) << "the event loop's wake-ups are seen on this platform";
  {
    Yields y;
    QCoreApplication::postEvent(widget(Obj::Form1), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    testPlatform().YieldToEvents(0.0);
    EXPECT_TRUE(y.delivered(Obj::Form1, EventName::KeyDown)) << "input pending before the yield";
  }
  {
    Yields y;
    // Timers do not wake the event loop: the yield itself must know.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    testPlatform().YieldToEvents(0.0);
    EXPECT_TRUE(y.delivered(Obj::Timer1, EventName::Timer)) << "a timer due before the yield";
  }
  {
    Yields y;
    QWidget* form = widget(Obj::Form1);
    const QPoint spot(3, form->height() - 3);
    testPlatform().SetPixelV(testPlatform().hDC(Obj::Form1), spot.x(), spot.y(), PaletteColour(14));
    testPlatform().YieldToEvents(0.0);
    const QImage screen = form->screen()->grabWindow(form->winId()).toImage();
    EXPECT_EQ(colourAt(screen, spot), QColor(0xFF, 0xFF, 0x55)) << "a pixel drawn before the yield is on the screen";
  }
}

// The compositor's idle inhibitor belongs to a shown window: it is held
// while the saver asks for inhibit and a window is shown, given back when
// either ends, and moves with the window shown.
class InhibitorRecord final : public IdleInhibitor {
 public:
  void setIdleInhibited(bool on) override { held = on; }
  bool held = false;
};

TEST(QtScreenSaverInhibit, TheIdleInhibitorIsHeldOnlyWhileAskedForAndTheWindowIsShown) {
  testPlatform();  // the application, for the session bus and the platform's name
  InhibitorRecord a, b;
  ScreenSaverInhibit inhibit;
  enum Step { Inhibit, Release, ShowA, ShowB, Hide };
  const struct {
    Step step;
    bool aHeld, bHeld;
    const char* what;
  } steps[] = {
      {Inhibit, false, false, "asked for before any window is shown"},
      {ShowA, true, false, "comes when the window is shown"},
      {Release, false, false, "given back when the saver lets the desktop's saver run"},
      {Inhibit, true, false, "held again on the window still shown"},
      {ShowB, false, true, "moves to another window shown"},
      {Hide, false, false, "given back when no window is shown"},
      {ShowA, true, false, "held on a window shown again"},
  };
  for (const auto& s : steps) {
    switch (s.step) {
      case Inhibit: inhibit.set(true); break;
      case Release: inhibit.set(false); break;
      case ShowA: inhibit.followWindow(nullptr, &a); break;
      case ShowB: inhibit.followWindow(nullptr, &b); break;
      case Hide: inhibit.followWindow(nullptr, nullptr); break;
    }
    EXPECT_EQ(a.held, s.aHeld) << s.what;
    EXPECT_EQ(b.held, s.bHeld) << s.what;
  }
  inhibit.followWindow(nullptr, nullptr);
  inhibit.set(false);
}

// Our Wayland window's input reaches the objects as the widgets' would: a
// holder under the pointer takes the press at its own place and keeps the
// moves and releases, the later holder lying above the earlier.
TEST(QtWaylandInput, APressGoesToTheTopmostHolderUnderThePointerElseToTheWindow) {
  testPlatform();
  Recorder recorder;
  EventRelay relay;
  relay.sink = &recorder;
  QWidget form;
  HolderWidget below(&form, Obj::foto1, relay), above(&form, Obj::foto2, relay);
  below.setGeometry(100, 100, 40, 30);
  above.setGeometry(120, 110, 40, 30);
  WaylandInputRelay input(relay, Obj::Form1);
  input.addHolder(below);
  input.addHolder(above);
  const float tpp = twipsPerPixel();
  enum Act { Press, Release, Move, Key };
  const struct {
    const char* what;
    Act act;
    double x, y;
    std::vector<Event> expected;  // with places in pixels, made twips below
  } cases[] = {
      {"a press on one holder", Press, 105.5, 102, {{Obj::foto1, EventName::MouseDown, 5.5f, 2}}},
      {"a press where two overlap", Press, 125, 115, {{Obj::foto2, EventName::MouseDown, 5, 5}}},
      {"a press on the last pixel of a holder", Press, 139.9, 104, {{Obj::foto1, EventName::MouseDown, 39.9f, 4}}},
      {"a press just past it", Press, 140, 104, {{Obj::Form1, EventName::MouseDown, 140, 104}}},
      {"a release on a holder", Release, 105, 105, {}},
      {"a release on the window",
       Release,
       10,
       20,
       {{Obj::Form1, EventName::MouseUp, 10, 20}, {Obj::Form1, EventName::Click, 0, 0}}},
      {"a move over a holder", Move, 130, 120, {}},
      {"a move over the window", Move, 300, 200, {{Obj::Form1, EventName::MouseMove, 300, 200}}},
      {"a key", Key, 0, 0, {{Obj::Form1, EventName::KeyDown, 0, 0}}},
  };
  for (const auto& c : cases) {
    recorder.seen.clear();
    switch (c.act) {
      case Press: input.buttonPressed(c.x, c.y); break;
      case Release: input.buttonReleased(c.x, c.y); break;
      case Move: input.pointerMoved(c.x, c.y); break;
      case Key: input.keyPressed(); break;
    }
    ASSERT_EQ(recorder.seen.size(), c.expected.size()) << c.what;
    for (std::size_t n = 0; n < c.expected.size(); ++n) {
      const Event& got = recorder.seen[n];
      const Event& want = c.expected[n];
      EXPECT_EQ(got.obj, want.obj) << c.what;
      EXPECT_EQ(got.name, want.name) << c.what;
      EXPECT_FLOAT_EQ(got.x, want.x * tpp) << c.what;
      EXPECT_FLOAT_EQ(got.y, want.y * tpp) << c.what;
    }
  }
}

}  // namespace
}  // namespace gribolin
