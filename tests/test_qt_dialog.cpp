// The settings dialog on the Qt backend, with real widgets and real key and
// mouse events through the window system layer, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "backends/qt/qt_platform.h"
#include "platform/trace.h"
#include "startup/program.h"

namespace gribolin {
namespace {

QtPlatform* thePlatform = nullptr;

// One platform for the whole process, as in the program.  It goes before
// the process ends, while Qt's own objects still exist.
class PlatformLifetime final : public ::testing::Environment {
 public:
  void TearDown() override {
    delete thePlatform;
    thePlatform = nullptr;
  }
};
::testing::Environment* const lifetime = ::testing::AddGlobalTestEnvironment(new PlatformLifetime);

QtPlatform& platform() {
  static int argc = 1;
  static char name[] = "gribolin_qt_dialog_tests";
  static char* argv[] = {name, nullptr};
  if (thePlatform == nullptr) thePlatform = new QtPlatform(argc, argv, QtPlatformOptions{false});
  return *thePlatform;
}

template <typename W = QWidget>
W* widget(Obj o) {
  return dynamic_cast<W*>(static_cast<QWidget*>(platform().widgetOf(o)));
}

// Sets an environment variable for one scope; a null value unsets it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    if (value != nullptr) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

std::vector<std::string> readLines(std::FILE* f) {
  std::vector<std::string> out;
  std::rewind(f);
  std::string current;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
    if (c == '\n') {
      out.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  std::fseek(f, 0, SEEK_END);
  return out;
}

std::vector<std::string> startingWith(const std::vector<std::string>& lines, std::initializer_list<const char*> heads) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    for (const char* h : heads) {
      if (l.rfind(h, 0) == 0) {
        out.push_back(l);
        break;
      }
    }
  }
  return out;
}

// What configure mode must never do: the saver setting, the cursor, Form1.
const std::initializer_list<const char*> kSaverOnly = {"saver", "cursor", "topmost", "load Form1", "event Form1"};

// The dialog as "gribolin /c" opens it: the real start-up routine and
// handlers behind the trace decorator, on the Qt backend, writing into a
// fresh settings folder.
struct Dialog {
  Dialog() {
    program.start("/c");
    form = widget(Obj::Form2);
    bar = widget<QScrollBar>(Obj::barra);
    label = widget<QLabel>(Obj::Label1);
    button = widget<QPushButton>(Obj::command1);
  }
  ~Dialog() {
    platform().Unload(Obj::Form2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Every widget is there and the dialog has the keyboard.
  bool ready() const {
    return config.isValid() && form != nullptr && bar != nullptr && label != nullptr && button != nullptr &&
           QTest::qWaitForWindowActive(form);
  }
  std::vector<std::string> lines() {
    trace.flush();
    return readLines(traceFile);
  }
  QString settingsFile() const { return config.path() + "/gribolin.ini"; }
  QWindow* window() const { return form->windowHandle(); }

  // A key as the window system delivers it: to the window, then to the
  // focused widget or to a shortcut.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }
  // The Ok button may press with a short animation; it is done when the
  // dialog is gone.
  static bool unloaded() {
    return QTest::qWaitFor([] { return platform().widgetOf(Obj::Form2) == nullptr; });
  }

  // The middle of one part of the bar (an arrow, the thumb, the track on one
  // side of it), in the window's coordinates.
  QPoint pointOn(QStyle::SubControl part) const {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    EXPECT_FALSE(r.isEmpty()) << "the bar has room for part " << part;
    return bar->mapTo(form, r.center());
  }
  void click(QStyle::SubControl part, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window(), button, {}, pointOn(part));
  }

  QTemporaryDir config;
  // Read by the program when Ok is pressed.
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().toLocal8Bit().constData()};
  RunOptions options;
  std::FILE* traceFile = std::tmpfile();  // owned by the decorator
  TracePlatform trace{platform(), traceFile};
  Program program{trace, options};
  QWidget* form = nullptr;
  QScrollBar* bar = nullptr;
  QLabel* label = nullptr;
  QPushButton* button = nullptr;
};

TEST(QtDialog, OpensSmallCentredFramelessWithTheButtonFocusedAndTheLabelReadingZero) {
  Dialog d;
  ASSERT_TRUE(d.ready());
  const ScreenSize screen = platform().ScreenMetrics();
  const float tpp = screen.twipsPerPixelX;
  auto px = [tpp](float twips) { return static_cast<int>(std::nearbyint(twips / tpp)); };
  // Centred in exact twips, shown at the nearest pixel.
  const float left = (screen.width - 1560.0f) / 2.0f;
  const float top = (screen.height - 2100.0f) / 2.0f;
  EXPECT_EQ(platform().Left(Obj::Form2), left);
  EXPECT_EQ(platform().Top(Obj::Form2), top);
  EXPECT_EQ(d.form->geometry(), QRect(px(left), px(top), px(1560), px(2100)));
  EXPECT_TRUE(d.form->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(d.form->windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(d.form->windowFlags() & Qt::WindowType_Mask, Qt::Tool) << "a tool window has no taskbar entry";
  EXPECT_EQ(d.form->windowTitle(), "Form2");

  // Every control at its design place, converted to pixels.
  auto* frame = widget<QGroupBox>(Obj::Frame1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), "&Max linee");
  EXPECT_EQ(frame->parentWidget(), d.form);
  EXPECT_EQ(frame->geometry(), QRect(px(240), px(120), px(1035), px(1215)));
  EXPECT_EQ(d.bar->parentWidget(), frame);
  EXPECT_EQ(d.bar->geometry(), QRect(px(180), px(720), px(675), px(225)));
  EXPECT_EQ(d.label->parentWidget(), frame);
  EXPECT_EQ(d.label->geometry(), QRect(px(210), px(390), px(615), px(285)));
  EXPECT_EQ(d.button->parentWidget(), d.form);
  EXPECT_EQ(d.button->geometry(), QRect(px(360), px(1530), px(795), px(435)));
  EXPECT_EQ(d.button->text(), "&Ok");
  EXPECT_EQ(d.label->frameShape(), QFrame::Box) << "a single-line border";
  EXPECT_EQ(d.label->alignment(), Qt::AlignCenter);

  // Load clamped the value to the new minimum and then wrote the old one.
  EXPECT_EQ(d.label->text(), "0");
  EXPECT_EQ(d.bar->value(), 50);
  EXPECT_EQ(d.bar->minimum(), 50);
  EXPECT_EQ(d.bar->maximum(), 10000);
  EXPECT_EQ(d.bar->singleStep(), 1);
  EXPECT_EQ(d.bar->pageStep(), 1);
  EXPECT_FALSE(d.bar->hasTracking()) << "the value changes when a dragged thumb is let go";
  EXPECT_EQ(QApplication::focusWidget(), d.button);

  // The program's own changes of the bar raise no Change: neither Load's
  // nor a later one.
  platform().SetValue(Obj::barra, 700);
  platform().SetMax(Obj::barra, 600);
  platform().SetMin(Obj::barra, 55);
  EXPECT_EQ(d.bar->value(), 600) << "moved into the new range";
  EXPECT_EQ(d.label->text(), "0");
  const auto all = d.lines();
  EXPECT_EQ(startingWith(all, {"event barra"}).size(), 0u);
  EXPECT_EQ(startingWith(all, kSaverOnly).size(), 0u) << "configure mode leaves the saver setting and cursor alone";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is not hidden";
  EXPECT_EQ(platform().widgetOf(Obj::Form1), nullptr) << "Form1 is never created";
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], "show Form2");
  EXPECT_EQ(all[1], "event Form2 Load");
}

TEST(QtDialog, EnterReturnOrSpaceOnTheFocusedButtonWrites50) {
  struct Case {
    const char* what;
    Qt::Key key;
  };
  const Case cases[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
  for (const Case& c : cases) {
    Dialog d;
    ASSERT_TRUE(d.ready()) << c.what;
    d.key(c.key);
    EXPECT_TRUE(Dialog::unloaded()) << c.what;
    EXPECT_EQ(fileBytes(d.settingsFile()), QByteArray("\x20\x35\x30\x20\x0D\x0A")) << c.what;
    const auto all = d.lines();
    ASSERT_GE(all.size(), 5u) << c.what;
    const std::vector<std::string> tail(all.end() - 5, all.end());
    const std::vector<std::string> expected = {
        "event command1 Click", "file open " + d.settingsFile().toStdString(), "file write  50 ", "file close",
        "unload Form2",
    };
    EXPECT_EQ(tail, expected) << c.what;
  }
}

// Closed from outside (a window manager's close, Alt+F4 in most): the dialog
// goes and writes nothing, as when it is closed from its control menu.
TEST(QtDialog, AWindowSystemCloseUnloadsItWithoutWriting) {
  Dialog d;
  ASSERT_TRUE(d.ready());
  // Through the platform window, as a close from the window system comes.
  d.window()->close();
  EXPECT_TRUE(Dialog::unloaded());
  EXPECT_FALSE(QFile::exists(d.settingsFile())) << "nothing written";
  EXPECT_EQ(startingWith(d.lines(), {"file", "event command1"}).size(), 0u);
}

// Tab order: the button, then the bar.  Alt+M goes to the bar (the control
// after the frame), Alt+O presses the button, the arrow and paging keys move
// the bar as they move a Windows scroll bar.
TEST(QtDialog, FocusRulesAndTheLabelAfterEachKey) {
  enum Focus { OnButton, OnBar };
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Focus focus;  // afterwards
    const char* label;
  };
  struct Sequence {
    const char* what;
    std::vector<Step> steps;
    QByteArray written;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Sequence sequences[] = {
      {"Tab, Right, Right, Alt+O",
       {{Qt::Key_Tab, none, OnBar, "0"},
        {Qt::Key_Right, none, OnBar, "51"},
        {Qt::Key_Right, none, OnBar, "52"},
        {Qt::Key_O, Qt::AltModifier, OnBar, "52"}},
       " 52 \r\n"},
      {"Alt+M, round the tab order, to the ends and back",
       {{Qt::Key_M, Qt::AltModifier, OnBar, "0"},
        {Qt::Key_Tab, none, OnButton, "0"},
        {Qt::Key_Tab, Qt::ShiftModifier, OnBar, "0"},
        {Qt::Key_End, none, OnBar, "10000"},
        {Qt::Key_Right, none, OnBar, "10000"},  // the right stop
        {Qt::Key_Left, none, OnBar, "9999"},
        {Qt::Key_PageDown, none, OnBar, "10000"},
        {Qt::Key_Home, none, OnBar, "50"},
        {Qt::Key_PageUp, none, OnBar, "50"},  // the left stop
        {Qt::Key_Down, none, OnBar, "51"},
        {Qt::Key_Up, none, OnBar, "50"},
        {Qt::Key_Tab, none, OnButton, "50"},
        {Qt::Key_Space, none, OnButton, "50"}},
       " 50 \r\n"},
  };
  for (const Sequence& s : sequences) {
    Dialog d;
    ASSERT_TRUE(d.ready()) << s.what;
    int n = 0;
    for (const Step& step : s.steps) {
      ++n;
      d.key(step.key, step.mods);
      // The last key may already have pressed the button.
      if (platform().widgetOf(Obj::Form2) == nullptr) break;
      QWidget* expected = step.focus == OnBar ? static_cast<QWidget*>(d.bar) : d.button;
      EXPECT_EQ(QApplication::focusWidget(), expected) << s.what << ", key " << n;
      EXPECT_EQ(d.label->text().toStdString(), step.label) << s.what << ", key " << n;
    }
    EXPECT_TRUE(Dialog::unloaded()) << s.what;
    EXPECT_EQ(fileBytes(d.settingsFile()), s.written) << s.what;
  }
}

TEST(QtDialog, ArrowAndTrackClicksMoveByOneBetweenTheStops) {
  Dialog d;
  ASSERT_TRUE(d.ready());
  // The thumb away from both ends, so that there is track on either side.
  platform().SetValue(Obj::barra, 5000);
  struct Click {
    QStyle::SubControl part;
    int value;
  };
  const Click clicks[] = {
      {QStyle::SC_ScrollBarAddLine, 5001}, {QStyle::SC_ScrollBarAddLine, 5002}, {QStyle::SC_ScrollBarSubLine, 5001},
      {QStyle::SC_ScrollBarAddPage, 5002}, {QStyle::SC_ScrollBarSubPage, 5001}, {QStyle::SC_ScrollBarSubPage, 5000},
  };
  for (const Click& c : clicks) {
    d.click(c.part);
    EXPECT_EQ(d.bar->value(), c.value) << "part " << c.part;
    EXPECT_EQ(d.label->text(), QString::number(c.value)) << "part " << c.part;
  }
  // A middle click jumps nowhere, as on Windows.
  d.click(QStyle::SC_ScrollBarAddPage, Qt::MiddleButton);
  EXPECT_EQ(d.bar->value(), 5000);

  EXPECT_EQ(QApplication::focusWidget(), d.bar) << "a click gives the bar the focus";
  d.key(Qt::Key_Home);
  d.click(QStyle::SC_ScrollBarSubLine);
  EXPECT_EQ(d.bar->value(), 50) << "the left stop";
  d.key(Qt::Key_End);
  d.click(QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(d.bar->value(), 10000) << "the right stop";
  EXPECT_EQ(d.label->text(), "10000");
}

TEST(QtDialog, ADraggedThumbChangesTheLabelOnlyWhenLetGo) {
  Dialog d;
  ASSERT_TRUE(d.ready());
  const QPoint thumb = d.pointOn(QStyle::SC_ScrollBarSlider);
  const QPoint end = d.bar->mapTo(d.form, QPoint(d.bar->width() - 1, d.bar->height() / 2));
  QTest::mousePress(d.window(), Qt::LeftButton, {}, thumb);
  for (int x = thumb.x() + 1; x <= end.x(); ++x) QTest::mouseMove(d.window(), QPoint(x, thumb.y()));
  EXPECT_GT(d.bar->sliderPosition(), 50) << "the thumb follows the pointer";
  EXPECT_EQ(d.bar->value(), 50) << "while dragged, the value stays";
  EXPECT_EQ(d.label->text(), "0");
  EXPECT_EQ(startingWith(d.lines(), {"event barra"}).size(), 0u) << "no Change while dragging";
  QTest::mouseRelease(d.window(), Qt::LeftButton, {}, end);
  EXPECT_EQ(d.bar->value(), 10000) << "let go beyond the end of the track";
  EXPECT_EQ(d.label->text(), "10000");
  EXPECT_EQ(startingWith(d.lines(), {"event barra"}), std::vector<std::string>{"event barra Change"});
}

// The whole of "gribolin /c": the event loop runs until the dialog unloads
// itself, and the program's status is then 0.
TEST(QtConfigureMode, TheProgramEndsWhenTheDialogUnloads) {
  QTemporaryDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData());
  std::FILE* traceFile = std::tmpfile();
  TracePlatform trace(platform(), traceFile);
  RunOptions options;
  // Keys as a user types them once the dialog is up.
  QTimer::singleShot(0, [] {
    QWidget* form = widget(Obj::Form2);
    if (form == nullptr) return;
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form->windowHandle(), Qt::Key_Right);
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);  // on the bar: nothing
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
  });
  // Should the dialog never unload, the loop is ended from outside and the
  // checks below fail instead of the test hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { platform().Unload(Obj::Form2); });
  guard.start(60000);
  const int status = runProgram(trace, options, "/c");
  guard.stop();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fileBytes(config.path() + "/gribolin.ini"), QByteArray(" 51 \r\n"));
  trace.flush();
  const auto all = readLines(traceFile);
  EXPECT_EQ(startingWith(all, kSaverOnly).size(), 0u);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), "unload Form2");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the file goes when XDG_CONFIG_HOME gives no usable folder, and what
// the user is told when it cannot be written.
TEST(QtSettingsFile, HomeConfigUnlessXdgConfigHomeIsAnAbsolutePath) {
  struct Case {
    const char* what;
    const char* xdg;  // nullptr: unset
  };
  const Case cases[] = {{"unset", nullptr}, {"empty", ""}, {"relative", "relative/cfg"}};
  for (const Case& c : cases) {
    QTemporaryDir home;
    ScopedEnv homeVar("HOME", home.path().toLocal8Bit().constData());
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    const std::string expected = home.path().toStdString() + "/.config/gribolin.ini";
    EXPECT_EQ(platform().SettingsFilePath(), expected) << c.what;
    EXPECT_TRUE(platform().OpenForOutput(expected).ok) << c.what;
    EXPECT_TRUE(platform().WriteLine(" 50 ").ok) << c.what;
    EXPECT_TRUE(platform().CloseAll().ok) << c.what;
    EXPECT_EQ(fileBytes(QString::fromStdString(expected)), QByteArray(" 50 \r\n")) << c.what << ": folder created";
  }
  // Started with no HOME at all: the account's own folder.
  ScopedEnv noHome("HOME", nullptr);
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(platform().SettingsFilePath(), std::string(user->pw_dir) + "/.config/gribolin.ini");
}

TEST(QtSettingsFile, AFailedSaveNamesThePathEndsWithStatus1AndKeepsTheOldFile) {
  struct Case {
    const char* what;
    // Prepares the folder under `root` and gives XDG_CONFIG_HOME.
    std::function<QString(const QString&)> prepare;
    const char* oldFile;  // under `root`
  };
  const QByteArray old = " 777 \r\n";
  auto writeOld = [&](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  };
  const Case cases[] = {
      {"read-only file",
       [&](const QString& root) {
         writeOld(root + "/gribolin.ini");
         QFile::setPermissions(root + "/gribolin.ini", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         return root;
       },
       "gribolin.ini"},
      {"read-only folder",
       [&](const QString& root) {
         writeOld(root + "/gribolin.ini");
         QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
         return root;
       },
       "gribolin.ini"},
      {"a folder that cannot be made under a plain file",
       [&](const QString& root) {
         writeOld(root + "/plain");
         return root + "/plain/cfg";
       },
       "plain"},
  };
  for (const Case& c : cases) {
    QTemporaryDir root;
    const QString folder = c.prepare(root.path());
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.toLocal8Bit().constData());
    std::FILE* traceFile = std::tmpfile();
    TracePlatform trace(platform(), traceFile);
    RunOptions options;
    Program program(trace, options);
    program.start("/c");
    int status = -1;
    ::testing::internal::CaptureStderr();
    try {
      program.settingsDialog.Click();
    } catch (const ProgramEnded& e) {
      status = e.status;
    }
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << c.what;
    const std::string path = (folder + "/gribolin.ini").toStdString();
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("Nothing was changed"), std::string::npos) << c.what << ": " << error;
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(fileBytes(root.path() + "/" + c.oldFile), old) << c.what;
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1)
        << c.what << ": no stray file";
    platform().Unload(Obj::Form2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace gribolin
