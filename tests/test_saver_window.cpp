#include <gtest/gtest.h>

#include <sstream>

#include "fake_platform.h"
#include "scene_script.h"
#include "startup/program.h"

namespace gribolin::testing {
namespace {

// The first word of a line, and the object for moves, so a sequence can be
// compared by shape.
std::string shape(const std::string& line) {
  std::istringstream in(line);
  std::string word, obj;
  in >> word;
  if (word == "move" || word == "event") {
    in >> obj;
    return word + " " + obj;
  }
  return word;
}

std::vector<std::string> shapes(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to && i < lines.size(); ++i) out.push_back(shape(lines[i]));
  return out;
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

struct SaverRun {
  Recorded r;
  RunOptions options;
  std::vector<std::string> lines;
  int status = -1;

  explicit SaverRun(long long frames, std::vector<float> script = quietSetUp()) {
    options.frames = frames;
    options.fps = 0;
    options.seed = 7.0f;
    r.fake.scriptRandom(std::move(script));
  }
  void start(Program& program) {
    try {
      program.start("/s");
    } catch (const ProgramEnded& e) {
      status = e.status;
    }
    lines = r.lines();
  }
  void go() {
    Program program(r.platform(), options);
    start(program);
  }
};

// The order of the set-up and the place of every yield in a frame are
// checked, call by call, by the recorded runs (test_recorded_traces.cpp).

TEST(FrameLoop, AMeetingBacksOffInsideThePassYieldingEachIteration) {
  // foto(0) at (1, 1) moving right at 10; foto(1) at rest at (430, 1): the
  // right edge of foto(0) lies 546 twips into foto(1), so 19 steps of 30 part them.
  std::vector<float> script = starScript();
  script.insert(script.end(), {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.2f});
  appendRestingSprite(script, 0.05f, 0.0f);
  const float across[4] = {0.9f, 0.0f, 0.45f, 0.9f};
  const float down[4] = {0.0f, 0.9f, 0.9f, 0.9f};
  for (int n = 0; n < 4; ++n) appendRestingSprite(script, across[n], down[n]);
  SaverRun run(1, script);
  run.go();
  const size_t first = indexOf(run.lines, "show Form1") + 1;
  std::vector<std::string> pass = {"yield", "yield"};
  for (int n = 0; n < 19; ++n) pass.insert(pass.end(), {"move foto0", "move foto1", "yield"});
  for (int k = 2; k < 6; ++k) pass.insert(pass.end(), {"yield", "yield"});
  pass.insert(pass.end(), {"move foto0", "yield", "metrics", "yield"});
  EXPECT_EQ(shapes(run.lines, first, first + pass.size()), pass);
  EXPECT_EQ(run.lines[first + 2 + 18 * 3], "move foto0 -569 1");
  long long yields = 0;
  for (size_t i = first; i < run.lines.size(); ++i) yields += run.lines[i] == "yield";
  EXPECT_EQ(yields, 73 + 19);
}

TEST(FrameLoop, EndsAfterTheAskedFramesThroughTheSaversOwnEnd) {
  for (BOOL before : {TRUE, FALSE}) {
    SaverRun run(3);
    run.r.fake.saverActive = before;
    Program program(run.r.platform(), run.options);
    run.start(program);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(program.shutdown.stats.frames, 3);
    EXPECT_EQ(program.shutdown.stats.yields, 1000 + 1 + 3 * 73);
    const std::vector<std::string> tail(run.lines.end() - 3, run.lines.end());
    // The setting found at start is put back, not forced on.
    const std::vector<std::string> expected = {"cursor 1", before ? "saver 1" : "saver 0", "end"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(run.r.fake.cursorCount, 0) << "hidden once, shown once";
  }
}

TEST(Timer1, EachTickInvertsAndTwoTicksCancel) {
  struct Case {
    std::vector<long long> tickYields;
    bool firstFrameTakesTick;
  };
  const Case cases[] = {{{}, false}, {{5}, true}, {{5, 6}, false}, {{5, 6, 900}, true}};
  for (const auto& c : cases) {
    SaverRun run(1);
    for (long long y : c.tickYields) run.r.fake.at(y, Event{Obj::Timer1, EventName::Timer});
    Program program(run.r.platform(), run.options);
    run.start(program);
    const auto colours = only(run.lines, {"color"});
    ASSERT_FALSE(colours.empty());
    // A taken tick first erases the old phrase in black.
    EXPECT_EQ(colours.front() == "color 0", c.firstFrameTakesTick) << c.tickYields.size() << " ticks";
    EXPECT_EQ(program.shared.tickPending, 0);
  }
  SharedState shared;
  RunOptions options;
  FakePlatform fake;
  Shutdown shutdown(fake, options);
  SaverWindow window(fake, options, shared, shutdown);
  window.Timer();
  EXPECT_EQ(shared.tickPending, -1);
  window.Timer();
  EXPECT_EQ(shared.tickPending, 0);
}

TEST(FrameLoop, PacedFramesWaitInTheClosingYield) {
  SaverRun run(3);
  run.options.fps = 50;
  Program program(run.r.platform(), run.options);
  run.start(program);
  // Each frame's closing yield runs the clock on to the next frame time.
  EXPECT_NEAR(run.r.fake.clock - program.shutdown.stats.loopStartedAt, 3.0 / 50.0, 1e-4);
}

}  // namespace
}  // namespace gribolin::testing
