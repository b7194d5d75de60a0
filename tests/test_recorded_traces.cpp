// The saver's real start-up and frames on the fake platform, traced, compared
// line by line with runs recorded earlier (tests/traces/).  A fixed seed and
// screen give the same calls in the same order on every run and every target,
// so any change to what the saver asks of its platform shows here as the
// first line that differs.
//
// Re-recording: GRIBOLIN_RECORD_TRACES=1 build/linux/tests/gribolin_tests
// --gtest_filter='RecordedTrace.*' writes the files anew, into the source
// tree, instead of comparing them.
// Re-record only for a change that is meant to change the saver's behaviour
// (what it draws, moves or asks for, or in which order), and read the diff
// of the traces in that commit as part of the change.  A change that is not
// meant to alter behaviour (moving code, splitting a backend) must leave
// them byte for byte as they are: never re-record to make this test pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "startup/program.h"

#ifndef GRIBOLIN_TRACES_DIR
#error "GRIBOLIN_TRACES_DIR must name the folder of the recorded traces"
#endif

namespace gribolin::testing {
namespace {

struct RecordedCase {
  const char* file;
  float seed;
  int widthPx, heightPx;
  float twipsPerPixel;
  long long frames;
};

// Three seeds on three screens, one of them at 120 dots per inch.  Each runs
// long enough for a meeting of two heads, wraps across both kinds of edge
// and a taken tick of Timer1.
const RecordedCase kCases[] = {
    {"seed1-800x600.trace", 1.0f, 800, 600, 15.0f, 125},
    {"seed13-1920x1080.trace", 13.0f, 1920, 1080, 15.0f, 130},
    {"seed43210.5-1366x768-120dpi.trace", 43210.5f, 1366, 768, 12.0f, 60},
};

// Timer1 ticks every this many yields: about once a second at 60 frames a
// second, as the real timer would.
constexpr long long kTickEvery = 4000;

std::vector<std::string> runSaver(const RecordedCase& c) {
  Recorded r;
  r.fake.setScreen(c.widthPx, c.heightPx, c.twipsPerPixel);
  // Ticks for every yield the run can reach: a frame yields at most a few
  // hundred times, even with meetings.
  const long long lastYield = 1001 + c.frames * 500;
  for (long long y = kTickEvery; y < lastYield; y += kTickEvery) r.fake.at(y, Event{Obj::Timer1, EventName::Timer});
  RunOptions options;
  options.seed = c.seed;
  options.frames = c.frames;
  Program program(r.platform(), options);
  try {
    program.start("/s");
    ADD_FAILURE() << "run mode returned instead of ending";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status, 0);
  }
  return r.lines();
}

std::string pathOf(const RecordedCase& c) { return std::string(GRIBOLIN_TRACES_DIR) + "/" + c.file; }

bool recording() {
  const char* v = std::getenv("GRIBOLIN_RECORD_TRACES");
  return v != nullptr && std::string(v) == "1";
}

TEST(RecordedTrace, RunsMatchTheirRecordedTracesLineByLine) {
  for (const RecordedCase& c : kCases) {
    const std::vector<std::string> got = runSaver(c);
    if (recording()) {
      std::ofstream out(pathOf(c), std::ios::binary);
      for (const std::string& l : got) out << l << '\n';
      ASSERT_TRUE(out.good()) << "cannot write " << pathOf(c);
      std::printf("recorded %zu lines into %s\n", got.size(), pathOf(c).c_str());
      continue;
    }
    std::ifstream in(pathOf(c), std::ios::binary);
    ASSERT_TRUE(in.good()) << "cannot read " << pathOf(c);
    std::vector<std::string> want;
    for (std::string l; std::getline(in, l);) want.push_back(l);
    size_t n = 0;
    while (n < got.size() && n < want.size() && got[n] == want[n]) ++n;
    if (n == got.size() && n == want.size()) continue;
    ADD_FAILURE() << c.file << ":" << n + 1 << ": first differing line\n"
                  << "  recorded: " << (n < want.size() ? want[n] : "(end of the recorded trace)") << "\n"
                  << "  this run: " << (n < got.size() ? got[n] : "(end of this run)") << "\n"
                  << "  (" << want.size() << " lines recorded, " << got.size() << " in this run)";
  }
  if (recording()) GTEST_SKIP() << "traces recorded, not compared";
}

// Position of the first line equal to `line`, or the end.
size_t find(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  while (n < lines.size() && lines[n] != line) ++n;
  return n;
}

TEST(RecordedTrace, NothingIsDrawnBeforeTheWindowShows) {
  for (const RecordedCase& c : kCases) {
    const std::vector<std::string> lines = runSaver(c);
    const size_t shown = find(lines, "show Form1");
    ASSERT_LT(shown, lines.size()) << c.file << ": the window never shows";
    const std::vector<std::string> before(lines.begin(), lines.begin() + static_cast<long>(shown));
    const std::vector<std::string> after(lines.begin() + static_cast<long>(shown), lines.end());
    EXPECT_TRUE(only(before, {"print", "pixel", "color", "picture"}).empty()) << c.file;
    EXPECT_FALSE(only(after, {"print"}).empty()) << c.file;
    EXPECT_FALSE(only(after, {"pixel"}).empty()) << c.file;
  }
}

// The recorded runs stand in for hand-built frame sequences only while they
// still hold what those showed: a back-off of two heads, a wrap that lands,
// and a tick of Timer1 that makes the phrase change.
TEST(RecordedTrace, EachRunHasAMeetingAWrapAndATakenTick) {
  for (const RecordedCase& c : kCases) {
    const std::vector<std::string> lines = runSaver(c);
    bool backOff = false, wrap = false;
    for (size_t n = 2; n < lines.size(); ++n) {
      const bool move = lines[n].rfind("move foto", 0) == 0;
      // A back-off steps both heads: two moves of different holders in a row.
      if (move && lines[n - 1].rfind("move foto", 0) == 0 && lines[n - 1].substr(0, 10) != lines[n].substr(0, 10)) {
        backOff = true;
      }
      // A landing moves the head right after the edge test's yield.
      if (move && lines[n - 1] == "yield" && lines[n - 2].rfind("metrics", 0) == 0) wrap = true;
    }
    EXPECT_TRUE(backOff) << c.file;
    EXPECT_TRUE(wrap) << c.file;
    EXPECT_LT(find(lines, "event Timer1 Timer"), lines.size()) << c.file;
    // Erasing the old phrase in black is what a taken tick does first.
    EXPECT_LT(find(lines, "color 0"), lines.size()) << c.file;
  }
}

}  // namespace
}  // namespace gribolin::testing
