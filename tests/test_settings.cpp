// The settings dialog's handlers and the settings file's line, on the fake
// platform: the same tests on every target.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "settings/settings_dialog.h"
#include "startup/program.h"

namespace gribolin::testing {
namespace {

// The whole configure course on a recorded fake: the dialog shown by the
// real start-up routine, with the real handler table behind it.
struct Dialog {
  explicit Dialog(std::int16_t maxLinee = 0, int widthPx = 640, int heightPx = 480, float tpp = 15.0f) {
    r.fake.setScreen(widthPx, heightPx, tpp);
    program.shared.maxLinee = maxLinee;
    program.start("/c");
  }
  // Delivers the event the way the platform does: inside a yield, traced.
  void raise(Obj obj, EventName name) {
    r.fake.at(r.fake.yields + 1, Event{obj, name});
    r.platform().YieldToEvents(0.0);
  }
  // Moves the bar as the user would, then raises Change as the platform does.
  void slideTo(int value) {
    r.fake.SetValue(Obj::barra, value);
    raise(Obj::barra, EventName::Change);
  }
  // Presses Ok; the status the program ended with, or -1 when it did not end.
  int pressOk() {
    try {
      raise(Obj::command1, EventName::Click);
    } catch (const ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }
  // The trace lines from the first one starting with `from`.
  std::vector<std::string> linesFrom(const std::string& from) {
    const auto all = r.lines();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].rfind(from, 0) == 0) return {all.begin() + static_cast<long>(i), all.end()};
    }
    return {};
  }
  Recorded r;
  RunOptions options;
  Program program{r.platform(), options};
};

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(SettingsDesign, Form2AndItsControlsAsDesigned) {
  const FormDesign& d = form2Design();
  EXPECT_EQ(d.id, Obj::Form2);
  EXPECT_EQ(d.caption, "Form2");
  EXPECT_EQ(d.left, 3990);
  EXPECT_EQ(d.top, 3855);
  EXPECT_EQ(d.width, 1560);
  EXPECT_EQ(d.height, 2100);
  EXPECT_TRUE(d.borderless) << "no border and no title bar";
  EXPECT_FALSE(d.controlBox) << "no window menu";
  EXPECT_FALSE(d.showInTaskbar);
  EXPECT_FALSE(d.blackBackground) << "the platform's dialog colours";
  EXPECT_TRUE(d.fontName.empty()) << "the platform's dialog font";

  struct Row {
    Obj id;
    ControlKind kind;
    Obj container;
    float left, top, width, height;
    const char* caption;
    int tabIndex;
  };
  const Row rows[] = {
      {Obj::Frame1, ControlKind::Frame, Obj::Form2, 240, 120, 1035, 1215, "&Max linee", 1},
      {Obj::barra, ControlKind::ScrollBar, Obj::Frame1, 180, 720, 675, 225, "", 2},
      {Obj::Label1, ControlKind::Label, Obj::Frame1, 210, 390, 615, 285, "Label1", 3},
      {Obj::command1, ControlKind::Button, Obj::Form2, 360, 1530, 795, 435, "&Ok", 0},
  };
  ASSERT_EQ(d.controls.size(), std::size(rows));
  for (const Row& row : rows) {
    const ControlDesign* c = nullptr;
    for (const ControlDesign& candidate : d.controls) {
      if (candidate.id == row.id) c = &candidate;
    }
    ASSERT_NE(c, nullptr) << objName(row.id);
    EXPECT_EQ(c->kind, row.kind) << objName(row.id);
    EXPECT_EQ(c->container, row.container) << objName(row.id);
    EXPECT_EQ(c->left, row.left) << objName(row.id);
    EXPECT_EQ(c->top, row.top) << objName(row.id);
    EXPECT_EQ(c->width, row.width) << objName(row.id);
    EXPECT_EQ(c->height, row.height) << objName(row.id);
    EXPECT_EQ(c->caption, row.caption) << objName(row.id);
    EXPECT_EQ(c->tabIndex, row.tabIndex) << objName(row.id);
    if (row.id == Obj::barra) {
      EXPECT_EQ(c->min, 0);
      EXPECT_EQ(c->max, 32767);
      EXPECT_EQ(c->value, 0);
      EXPECT_EQ(c->smallChange, 1) << "an arrow click moves by 1";
      EXPECT_EQ(c->largeChange, 1) << "a click beside the thumb moves by 1";
    }
    if (row.id == Obj::Label1) {
      EXPECT_TRUE(c->border);
      EXPECT_TRUE(c->centred);
    }
  }
}

TEST(SettingsLoad, CentresWithoutRoundingThenValueMaximumMinimumAndLabel) {
  // 1365 x 767 pixels: both centres fall on half a twip.
  Dialog dialog(0, 1365, 767);
  const std::vector<std::string> expected = {
      "event Form2 Load",
      "metrics 20475 11505 15 15",
      "move Form2 9457.5 4702.5",
      "bar value 0",
      "bar max 10000",
      "bar min 50",
      "label 0",
  };
  EXPECT_EQ(dialog.linesFrom("event Form2 Load"), expected);
  EXPECT_EQ(dialog.r.fake.formLeft, 9457.5f);
  EXPECT_EQ(dialog.r.fake.formTop, 4702.5f);
  EXPECT_EQ(dialog.r.fake.formWidth, 1560) << "the size does not change";
  EXPECT_EQ(dialog.r.fake.formHeight, 2100);
  EXPECT_TRUE(dialog.r.fake.shown[Obj::Form2]);
}

TEST(SettingsLoad, TheValueIsSetBeforeTheRangeSoTheBarClampsAndTheLabelDoesNot) {
  struct Case {
    std::int16_t maxLinee;
    int bar;
    const char* label;
  };
  const Case cases[] = {
      {0, 50, "0"},  // every real opening: 0 is raised to the minimum
      {7, 50, "7"}, {-3, 50, "-3"}, {777, 777, "777"}, {10000, 10000, "10000"}, {20000, 10000, "20000"},
  };
  for (const Case& c : cases) {
    Dialog dialog(c.maxLinee);
    EXPECT_EQ(dialog.r.fake.barValue, c.bar) << c.maxLinee;
    EXPECT_EQ(dialog.r.fake.barMin, 50) << c.maxLinee;
    EXPECT_EQ(dialog.r.fake.barMax, 10000) << c.maxLinee;
    EXPECT_EQ(dialog.r.fake.labelCaption, c.label) << c.maxLinee;
  }
}

TEST(SettingsChange, TheLabelFollowsTheBar) {
  Dialog dialog;
  for (int value : {51, 10000, 9999, 50}) {
    dialog.slideTo(value);
    EXPECT_EQ(dialog.r.fake.labelCaption, std::to_string(value));
  }
  EXPECT_EQ(dialog.r.fake.files.size(), 0u) << "moving the bar writes nothing";
}

TEST(SettingsFile, OneLineWithTheSignsPlaceTheDigitsABlankAndCrLf) {
  struct Case {
    int value;
    std::string bytes;
  };
  const Case cases[] = {
      {50, bytes({0x20, 0x35, 0x30, 0x20, 0x0D, 0x0A})},
      {51, bytes({0x20, 0x35, 0x31, 0x20, 0x0D, 0x0A})},
      {9999, bytes({0x20, 0x39, 0x39, 0x39, 0x39, 0x20, 0x0D, 0x0A})},
      {10000, bytes({0x20, 0x31, 0x30, 0x30, 0x30, 0x30, 0x20, 0x0D, 0x0A})},
  };
  for (const Case& c : cases) {
    Dialog dialog;
    const std::string path = dialog.r.fake.settingsPath;
    // What was there before is lost, however long it was.
    dialog.r.fake.files[path] = std::string(300, 'x') + "\r\n 123 \r\n";
    dialog.slideTo(c.value);
    EXPECT_EQ(dialog.pressOk(), -1) << "a good write does not end the program by itself";
    EXPECT_EQ(dialog.r.fake.files[path], c.bytes) << c.value;
    EXPECT_EQ(dialog.program.shared.maxLinee, c.value);
  }
  // Negative numbers carry their sign in the blank's place; none reach the
  // file through the bar, but the form is the same.
  EXPECT_EQ(settingsLine(-5), "-5 ");
  EXPECT_EQ(settingsLine(0), " 0 ");
  EXPECT_EQ(settingsLine(32767), " 32767 ");
}

TEST(SettingsClick, StoresOpensWritesClosesThenUnloads) {
  Dialog dialog;
  // Untouched, the bar holds the minimum it was clamped to.
  EXPECT_EQ(dialog.pressOk(), -1);
  const std::vector<std::string> expected = {
      "event command1 Click",
      "file open /config/gribolin.ini",
      "file write  50 ",
      "file close",
      "unload Form2",
      "yield",  // the end of the yield the click came in
  };
  EXPECT_EQ(dialog.linesFrom("event command1 Click"), expected);
  EXPECT_EQ(dialog.program.shared.maxLinee, 50);
  EXPECT_FALSE(dialog.r.fake.loaded[Obj::Form2]);
}

TEST(SettingsClick, AFailureNamesPathAndReasonKeepsTheOldFileAndEndsWithAnError) {
  struct Case {
    const char* call;
    const char* reason;
  };
  const Case cases[] = {
      {"open", "the folder /config is read-only"},
      {"write", "the new content cannot be written (No space left on device)"},
      {"close", "the new file cannot be put in place (Permission denied)"},
  };
  for (const Case& c : cases) {
    Dialog dialog;
    const std::string path = dialog.r.fake.settingsPath;
    const std::string old = " 777 \r\n";
    dialog.r.fake.files[path] = old;
    dialog.slideTo(60);
    dialog.r.fake.failNext(c.call, c.reason);
    EXPECT_EQ(dialog.pressOk(), 1) << c.call;
    EXPECT_NE(dialog.r.fake.lastError.find(path), std::string::npos) << c.call << ": " << dialog.r.fake.lastError;
    EXPECT_NE(dialog.r.fake.lastError.find(c.reason), std::string::npos) << c.call << ": " << dialog.r.fake.lastError;
    EXPECT_EQ(dialog.r.fake.files[path], old) << c.call;
    const auto after = dialog.linesFrom("event command1 Click");
    // Closing runs even after a failure: it is what drops the unfinished copy.
    EXPECT_EQ(only(after, {"file close"}).size(), 1u) << c.call;
    EXPECT_EQ(only(after, {"unload"}).size(), 0u) << c.call;
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "end") << c.call;
  }
}

TEST(ConfigureMode, OnlyTheDialogAndTheProgramEndsWhenItUnloads) {
  Recorded r;
  RunOptions options;
  r.fake.at(1, Event{Obj::barra, EventName::Change});
  r.fake.at(2, Event{Obj::command1, EventName::Click});
  // Delivered only if the dialog were still there after its Ok.
  r.fake.at(3, Event{Obj::command1, EventName::Click});
  EXPECT_EQ(runProgram(r.platform(), options, "/c"), 0);
  const auto lines = r.lines();
  EXPECT_EQ(only(lines, {"saver", "cursor", "topmost", "load Form1", "event Form1"}).size(), 0u)
      << "the saver setting, the cursor and Form1 are left alone";
  EXPECT_EQ(only(lines, {"file open"}).size(), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "show Form2");
  EXPECT_EQ(lines.back(), "unload Form2");
  EXPECT_EQ(r.fake.files[r.fake.settingsPath], " 50 \r\n");
  EXPECT_EQ(r.fake.saverActive, TRUE);
  EXPECT_EQ(r.fake.cursorCount, 0);
}

}  // namespace
}  // namespace gribolin::testing
