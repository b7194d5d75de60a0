// Hosted mode on the fake platform: which texts choose it, what its set-up
// leaves alone, and that only the host's request ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "scene_script.h"
#include "startup/hosting.h"
#include "startup/program.h"

namespace gribolin::testing {
namespace {

// The same number as 4194312 in decimal; the tables below use both spellings.
constexpr std::uint64_t kHost = 0x400008;

struct LaunchCase {
  const char* text;
  // nullopt stands for a variable that is not set, which is kept apart from one set to an empty
  // text.
  std::optional<std::string> variable;
  Mode mode;
  std::uint64_t window;    // hosted: the window chosen
  const char* errorNames;  // non-null: refused, and the message names this
};

// A refused text and a text that chooses nothing both give Mode::Nothing with window 0. Only the
// error text tells them apart, so every row checks it: a refusal must name its source, and the
// others must leave it empty.
TEST(ChooseLaunch, HostTextsAndTheVariable) {
  const std::optional<std::string> none;
  const std::optional<std::string> set = std::string("0x400008");
  // Everything after the one space counts as the id, so "--window-id 42 43" is refused with the id
  // "42 43" quoted whole. "--window-id=42" does not have that space and is simply an unknown text.
  // The variable is judged only where it is used: "zzz" is an error with "--root" or an empty
  // text, but does no harm with "/C" or "/x".
  const LaunchCase cases[] = {
      // The host texts.
      {"--window-id 0x400008", none, Mode::Hosted, kHost, nullptr},
      {"-window-id 4194312", none, Mode::Hosted, kHost, nullptr},
      {"--window-id 0X1f", none, Mode::Hosted, 0x1f, nullptr},
      {"--window-id 0x2a", set, Mode::Hosted, 0x2a, nullptr},  // the argument wins over the variable
      {"--root", set, Mode::Hosted, kHost, nullptr},
      {"-root", std::string("4194312"), Mode::Hosted, kHost, nullptr},
      {"--root", none, Mode::Run, 0, nullptr},
      {"-root", none, Mode::Run, 0, nullptr},
      {"--root", std::string(""), Mode::Run, 0, nullptr},  // empty counts as not set
      // The usual dispatch, with run mode moving into the host's window.
      {"", set, Mode::Hosted, kHost, nullptr},
      {"/s", set, Mode::Hosted, kHost, nullptr},
      {"/S", set, Mode::Hosted, kHost, nullptr},
      {"", none, Mode::Run, 0, nullptr},
      {"/s", none, Mode::Run, 0, nullptr},
      {"/c", set, Mode::Configure, 0, nullptr},
      {"/C", std::string("zzz"), Mode::Configure, 0, nullptr},  // the variable is not read for the dialog
      // Whole text, case-sensitive: anything else chooses nothing.
      {"--ROOT", set, Mode::Nothing, 0, nullptr},
      {"--root ", set, Mode::Nothing, 0, nullptr},
      {" --root", set, Mode::Nothing, 0, nullptr},
      {"--root -fps", set, Mode::Nothing, 0, nullptr},
      {"---root", none, Mode::Nothing, 0, nullptr},
      {"root", set, Mode::Nothing, 0, nullptr},
      {"--Window-id 42", none, Mode::Nothing, 0, nullptr},
      {"--window-id=42", none, Mode::Nothing, 0, nullptr},
      {"--window-idx 42", none, Mode::Nothing, 0, nullptr},
      {"/p 1234", set, Mode::Nothing, 0, nullptr},
      {"/s ", set, Mode::Nothing, 0, nullptr},
      {"/x", std::string("zzz"), Mode::Nothing, 0, nullptr},
      // Bad or missing ids are refused, naming where the id came from.
      {"--window-id", none, Mode::Nothing, 0, "--window-id needs"},
      {"-window-id", none, Mode::Nothing, 0, "-window-id needs"},
      {"--window-id ", none, Mode::Nothing, 0, "--window-id needs"},
      {"--window-id zzz", none, Mode::Nothing, 0, "--window-id \"zzz\""},
      {"--window-id 0", none, Mode::Nothing, 0, "--window-id \"0\""},
      {"--window-id 42 43", none, Mode::Nothing, 0, "--window-id \"42 43\""},
      {"-window-id -5", none, Mode::Nothing, 0, "-window-id \"-5\""},
      {"--root", std::string("zzz"), Mode::Nothing, 0, "XSCREENSAVER_WINDOW=\"zzz\""},
      {"", std::string("zzz"), Mode::Nothing, 0, "XSCREENSAVER_WINDOW=\"zzz\""},
      {"/S", std::string("0x"), Mode::Nothing, 0, "XSCREENSAVER_WINDOW=\"0x\""},
  };
  for (const auto& c : cases) {
    // Names the row in failure messages, with an unset variable shown differently from an empty
    // one.
    const std::string what = std::string("\"") + c.text + "\" with XSCREENSAVER_WINDOW " +
                             (c.variable ? "\"" + *c.variable + "\"" : std::string("unset"));
    const Launch l = chooseLaunch(c.text, c.variable);
    EXPECT_EQ(l.mode, c.mode) << what;
    EXPECT_EQ(l.hostWindow, c.window) << what;
    if (c.errorNames != nullptr) {
      EXPECT_NE(l.error.find(c.errorNames), std::string::npos) << what << ": " << l.error;
      EXPECT_NE(l.error.find("window id"), std::string::npos) << "says what is expected: " << l.error;
    } else {
      EXPECT_EQ(l.error, "") << what;
    }
  }
}

// plainLaunch takes no variable and knows no host texts. "--root" shows the difference:
// chooseLaunch turns it into Mode::Run when the variable is unset, while here it chooses nothing
// and gives no error.
TEST(ChooseLaunch, WithoutHostsTheUsualDispatchStands) {
  for (const char* text : {"--root", "-root", "--window-id 42", "-window-id 0x2a"}) {
    const Launch l = plainLaunch(text);
    EXPECT_EQ(l.mode, Mode::Nothing) << text;
    EXPECT_EQ(l.error, "") << text;
  }
  EXPECT_EQ(plainLaunch("").mode, Mode::Run);
  EXPECT_EQ(plainLaunch("/C").mode, Mode::Configure);
}

// Accepted ids run from 1 to 4294967295. The first value past the end, 4294967296, must be refused
// and not wrap round to 0. Leading zeros do not mean octal, so "007" is 7. Signs, spaces and
// trailing letters are refused, although the C library's number parsers would accept or skip
// several of them.
TEST(ChooseLaunch, WindowIdsHexOrDecimal32Bits) {
  struct IdCase {
    const char* text;
    std::optional<std::uint64_t> id;
  };
  const IdCase cases[] = {
      {"0x400008", 0x400008},
      {"0X400008", 0x400008},
      {"0xAbC", 0xabc},
      {"4194312", 4194312},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"4294967295", 4294967295u},
      {"0x00000001", 1},
      {"007", 7},
      {"0x100000000", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999", std::nullopt},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"0x", std::nullopt},
      {"x12", std::nullopt},
      {"+5", std::nullopt},
      {"-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1e3", std::nullopt},
      {"0x-1", std::nullopt},
      {"0x12g", std::nullopt},
      {"12a", std::nullopt},
  };
  // Comparing optionals checks both things at once, since nullopt equals nothing but nullopt.
  for (const auto& c : cases) EXPECT_EQ(parseWindowId(c.text), c.id) << '"' << c.text << '"';
}

// One saver run to its end, in run mode or hosted, with the same scene.
struct SaverRun {
  Recorded r;
  RunOptions options;
  std::vector<std::string> lines;
  int status = -1;
  // Declared last, so it is destroyed before the recorder and the options it was constructed with.
  std::unique_ptr<Program> program;

  // The random numbers and the seed are fixed so that two runs can be compared line by line. The
  // screen and the host window differ in size, which exposes a scene laid out for the wrong one.
  // kHost is the one host window added to the fake, so another id counts as unknown.
  explicit SaverRun(long long frames) {
    options.frames = frames;
    options.fps = 0;
    options.seed = 7.0f;
    r.fake.setScreen(800, 600);
    r.fake.addHostWindow(kHost, 480, 300);
    r.fake.scriptRandom(quietSetUp());
    program = std::make_unique<Program>(r.platform(), options);
  }
  // Copies the trace after the ending, so lines also holds what was recorded on the way out. If
  // start returns without ending the program, status stays -1.
  SaverRun& go(const Launch& launch) {
    try {
      program->start(launch);
    } catch (const ProgramEnded& e) {
      status = e.status;
    }
    lines = r.lines();
    return *this;
  }
};

// Builds the launch through the real parser from a decimal text: hostedIn(0x1234) parses
// "--window-id 4660". An id of 0 would therefore give a refusal, not a hosted launch.
Launch hostedIn(std::uint64_t id) { return chooseLaunch("--window-id " + std::to_string(id), std::nullopt); }

// Lines of `lines` that start with none of `prefixes`, in order.
std::vector<std::string> without(const std::vector<std::string>& lines, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    // compare looks at the first characters of the line, as many as the prefix has, so "cursor"
    // drops both "cursor 0" and "cursor 1". A line shorter than the prefix does not match and is
    // kept.
    const bool drop = std::any_of(prefixes.begin(), prefixes.end(),
                                  [&](const char* p) { return l.compare(0, std::string(p).size(), p) == 0; });
    if (!drop) out.push_back(l);
  }
  return out;
}

TEST(HostedSetUp, LeavesCursorSaverAndStackingAloneAndOtherwiseRunsTheSameScene) {
  SaverRun hosted(2);
  hosted.go(hostedIn(kHost));
  SaverRun run(2);
  // The same screen size as the host's window, so the two scenes can agree.
  run.r.fake.setScreen(480, 300);
  run.go(chooseLaunch("/s", std::nullopt));

  ASSERT_EQ(hosted.status, 0);
  ASSERT_EQ(run.status, 0);
  // The host line must come first, so the window is chosen before any other recorded call.
  EXPECT_EQ(hosted.lines.front(), "host " + std::to_string(kHost));
  EXPECT_EQ(hosted.r.fake.hostWindow, kHost);
  EXPECT_TRUE(only(hosted.lines, {"cursor", "saver", "topmost"}).empty())
      << "hosted, the saver touches neither the cursor nor the system's saver nor the stacking";
  // The state of the fake is checked as well as the trace: the cursor count, the system's saver
  // and the stacking must be as they were before the run.
  EXPECT_EQ(hosted.r.fake.cursorCount, 0);
  EXPECT_TRUE(hosted.r.fake.saverActive);
  EXPECT_FALSE(hosted.r.fake.topmost);
  EXPECT_TRUE(hosted.r.fake.shown[Obj::Form1]) << "the window inside the host is shown";
  // Run mode does all three; take them away and the two traces are one.
  EXPECT_EQ(only(run.lines, {"cursor", "saver", "topmost"}),
            (std::vector<std::string>{"saver 0", "cursor 0", "topmost", "cursor 1", "saver 1"}));
  // Only the host line is taken out of the hosted trace. All other lines, random draws included,
  // must agree in content and order.
  EXPECT_EQ(without(hosted.lines, {"host"}), without(run.lines, {"cursor", "saver", "topmost"}));
}

TEST(HostedSetUp, TheScreenIsTheHostsWindow) {
  SaverRun hosted(3);
  hosted.go(hostedIn(kHost));
  // The sizes are in twips at 15 to the pixel: 480 x 15 is 7200 and 300 x 15 is 4500. The 800 x
  // 600 screen would give 12000 x 9000. The list must not be empty, or the loop below would check
  // nothing.
  const auto metrics = only(hosted.lines, {"metrics"});
  ASSERT_FALSE(metrics.empty());
  for (const auto& m : metrics) ASSERT_EQ(m, "metrics 7200 4500 15 15");
  // Every sprite is placed inside the host's window, not the 800 x 600 screen.
  for (int n = 0; n < kHolderCount; ++n) {
    // The right and bottom edges are compared, with one twip of slack for rounding.
    EXPECT_LE(hosted.r.fake.holderLeft[n] + hosted.r.fake.holderWidth[n], 7200.0f + 1.0f) << "foto" << n;
    EXPECT_LE(hosted.r.fake.holderTop[n] + hosted.r.fake.holderHeight[n], 4500.0f + 1.0f) << "foto" << n;
  }
}

TEST(HostedInput, KeysButtonsAndMovesDoNotEndIt) {
  // The two moves over Form1 go to different places, so they count as real movement and not as a
  // pointer at rest. The foto events cover input that arrives over a picture instead of the
  // window.
  const Event inputs[] = {
      {Obj::Form1, EventName::KeyDown},
      {Obj::Form1, EventName::KeyPress},
      {Obj::Form1, EventName::MouseDown, 30, 30},
      {Obj::Form1, EventName::MouseUp, 30, 30},
      {Obj::Form1, EventName::Click},
      {Obj::Form1, EventName::MouseMove, 1500, 900},
      {Obj::Form1, EventName::MouseMove, 3000, 2000},
      {Obj::foto2, EventName::KeyDown},
      {Obj::foto4, EventName::KeyPress},
      {Obj::foto0, EventName::MouseDown, 5, 5},
  };
  for (bool isHosted : {false, true}) {
    SaverRun run(4);
    // In the set-up and in every frame, one after another.
    long long yield = 700;
    for (const Event& e : inputs) {
      run.r.fake.at(yield, e);
      yield += 60;
    }
    run.go(isHosted ? hostedIn(kHost) : chooseLaunch("", std::nullopt));
    EXPECT_EQ(run.status, 0);
    // The prefix "event Form1 Key" catches both KeyDown and KeyPress, and "event foto" catches the
    // events of every picture.
    const auto events = only(run.lines, {"event Form1 Key", "event Form1 Mouse", "event Form1 Click", "event foto"});
    if (isHosted) {
      // The message is evaluated only when the check fails, and then events has a first element;
      // calling front() on an empty vector would be undefined.
      EXPECT_TRUE(events.empty()) << "hosted, input reaches no handler: " << events.front();
      EXPECT_EQ(run.program->shutdown.stats.frames, 4) << "it ran until its asked frames";
    } else {
      // The control: in run mode the first of the same inputs ends the saver.
      EXPECT_EQ(events, std::vector<std::string>{"event Form1 KeyDown"});
      // The first input arrives during the set-up, so no frame has been counted yet.
      EXPECT_EQ(run.program->shutdown.stats.frames, 0);
    }
  }
}

TEST(QueryUnload, EndsTheSaverCleanlyInBothModesAndNothingElse) {
  struct Case {
    const char* what;
    bool hosted;
    long long atYield;
    // The last lines of the trace. The hosted rows have no cursor or saver line here because that
    // mode changed neither and has nothing to put back.
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"hosted, in the set-up", true, 10, {"event Form1 QueryUnload", "end"}},
      {"hosted, in a frame", true, 1100, {"event Form1 QueryUnload", "end"}},
      {"run mode puts back what it changed", false, 1100, {"event Form1 QueryUnload", "cursor 1", "saver 1", "end"}},
  };
  for (const auto& c : cases) {
    // The frame limit is set far above what the run reaches, so the ending comes from the request
    // and not from the limit.
    SaverRun run(1000);
    run.r.fake.at(c.atYield, Event{Obj::Form1, EventName::QueryUnload});
    run.go(c.hosted ? hostedIn(kHost) : chooseLaunch("", std::nullopt));
    EXPECT_EQ(run.status, 0) << c.what;
    // Guards the iterator arithmetic below, which would step before the beginning of a trace
    // shorter than the expected tail.
    ASSERT_GE(run.lines.size(), c.tail.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(run.lines.end() - static_cast<long>(c.tail.size()), run.lines.end()), c.tail)
        << c.what;
    EXPECT_EQ(run.r.fake.yields, c.atYield) << c.what << ": it ends in the yield that delivered the request";
  }
  // The settings dialog has no such handler: the platform's own way of ending applies.
  SaverRun dialog(1);
  // The dialog is started with the host variable set, which must not turn it into a hosted run.
  dialog.go(chooseLaunch("/c", std::string("0x400008")));
  EXPECT_FALSE(dialog.program->handles(Obj::Form2, EventName::QueryUnload));
  EXPECT_TRUE(dialog.r.fake.shown[Obj::Form2]);
}

TEST(HostedRefusal, BadIdsAndUnknownWindowsEndWithStatus2AndAMessage) {
  struct Case {
    const char* what;
    Launch launch;
    const char* says;
    // The whole trace is expected, not just a part of it. A bad id is refused before the platform
    // is asked, so only "end" appears. An unknown window is asked for first, and the trace writes
    // it in decimal while the message uses hex: 0x1234 is 4660 and 0x99 is 153.
    std::vector<std::string> traced;
  };
  const Case cases[] = {
      {"XSCREENSAVER_WINDOW=zzz", chooseLaunch("--root", std::string("zzz")), "XSCREENSAVER_WINDOW=\"zzz\"", {"end"}},
      {"a missing id", chooseLaunch("--window-id", std::nullopt), "--window-id needs", {"end"}},
      {"a window the platform does not know",
       hostedIn(0x1234),
       "cannot draw in window 0x1234 (from --window-id): no such window",
       {"host 4660", "end"}},
      {"a window named with -window-id",
       chooseLaunch("-window-id 0x1234", std::nullopt),
       "cannot draw in window 0x1234 (from -window-id): no such window",
       {"host 4660", "end"}},
      {"an unknown window from the variable",
       chooseLaunch("", std::string("0x99")),
       "window 0x99 (from XSCREENSAVER_WINDOW)",
       {"host 153", "end"}},
  };
  for (const auto& c : cases) {
    SaverRun run(1);
    ::testing::internal::CaptureStderr();
    // go catches the ending, so control comes back here and the capture of stderr is closed for
    // each row.
    run.go(c.launch);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": one line";
    // Refused before anything is loaded, shown or changed.
    EXPECT_EQ(run.lines, c.traced) << c.what;
  }
}

}  // namespace
}  // namespace gribolin::testing
