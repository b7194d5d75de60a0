#include <gtest/gtest.h>

#include "fake_platform.h"
#include "scene_script.h"
#include "startup/dispatch.h"
#include "startup/environment.h"
#include "startup/program.h"

namespace gribolin::testing {
namespace {

struct DispatchCase {
  const char* text;
  Mode mode;
};

TEST(Dispatch, WholeTextCaseSensitive) {
  const DispatchCase cases[] = {
      {"", Mode::Run},
      {"/s", Mode::Run},
      {"/S", Mode::Run},
      {"/c", Mode::Configure},
      {"/C", Mode::Configure},
      {"/s ", Mode::Nothing},
      {" /s", Mode::Nothing},
      {"/c:1234", Mode::Nothing},
      {"/p 1234", Mode::Nothing},
      {"/a 1234", Mode::Nothing},
      {"s", Mode::Nothing},
      {"/x", Mode::Nothing},
      {"/c ", Mode::Nothing},
      {"/s/s", Mode::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(chooseMode(c.text), c.mode) << '"' << c.text << '"';
}

TEST(Dispatch, ArgumentsJoinWithSingleBlanks) {
  const char* none[] = {"gribolin"};
  const char* two[] = {"gribolin", "/p", "1234"};
  const char* blank[] = {"gribolin", "/s", ""};
  EXPECT_EQ(joinArguments(1, none), "");
  EXPECT_EQ(joinArguments(3, two), "/p 1234");
  EXPECT_EQ(joinArguments(3, blank), "/s ");
}

TEST(Dispatch, OnlyRunAndConfigureOpenAWindow) {
  for (const char* text : {"/p 1234", "/c:1234", "/S "}) {
    Recorded r;
    RunOptions options;
    Program program(r.platform(), options);
    program.start(text);
    EXPECT_TRUE(r.lines().empty()) << text;
  }
  {
    Recorded r;
    RunOptions options;
    Program program(r.platform(), options);
    program.start("/C");
    // The dialog only: the saver setting and the cursor are left alone.
    EXPECT_EQ(only(r.lines(), {"show", "load", "saver", "cursor"}), std::vector<std::string>{"show Form2"});
    EXPECT_TRUE(r.fake.shown[Obj::Form2]);
    EXPECT_FALSE(r.fake.loaded[Obj::Form1]);
  }
}

TEST(Dispatch, RunModeSwitchesTheSaverOffBeforeTheWindowExists) {
  Recorded r;
  RunOptions options;
  options.frames = 1;
  options.fps = 0;
  r.fake.scriptRandom(quietSetUp());
  Program program(r.platform(), options);
  EXPECT_THROW(program.start("/s"), ProgramEnded);
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "saver 0");
  EXPECT_EQ(lines[1], "load Form1");
  EXPECT_EQ(lines[2], "event Form1 Load");
}

struct EnvCase {
  const char* name;
  const char* value;
  bool ok;
};

TEST(Environment, ValuesAreCheckedAndBadOnesExplained) {
  const EnvCase cases[] = {
      {"GRIBOLIN_FPS", "0", true},        {"GRIBOLIN_FPS", "60", true},    {"GRIBOLIN_FPS", "1000", true},
      {"GRIBOLIN_FPS", "1001", false},    {"GRIBOLIN_FPS", "-1", false},   {"GRIBOLIN_FPS", "6O", false},
      {"GRIBOLIN_FPS", " 60", false},     {"GRIBOLIN_SEED", "42", true},   {"GRIBOLIN_SEED", "-3.5", true},
      {"GRIBOLIN_SEED", "1e3", true},     {"GRIBOLIN_SEED", "nan", false}, {"GRIBOLIN_SEED", "1e99", false},
      {"GRIBOLIN_SEED", "12abc", false},  {"GRIBOLIN_FRAMES", "1", true},  {"GRIBOLIN_FRAMES", "0", false},
      {"GRIBOLIN_FRAMES", "x", false},    {"GRIBOLIN_STATS", "1", true},   {"GRIBOLIN_STATS", "maybe", false},
      {"GRIBOLIN_TRACE", "/tmp/t", true},
  };
  for (const auto& c : cases) {
    const auto result = readEnvironment([&](const char* n) -> std::optional<std::string> {
      if (std::string(n) == c.name) return std::string(c.value);
      return std::nullopt;
    });
    EXPECT_EQ(result.error.empty(), c.ok) << c.name << "=" << c.value << ": " << result.error;
    if (!c.ok) {
      EXPECT_NE(result.error.find(c.name), std::string::npos) << "the message names the variable";
    }
  }
}

TEST(Environment, DefaultsAndParsedValues) {
  const auto defaults = readEnvironment([](const char*) { return std::optional<std::string>{}; });
  EXPECT_EQ(defaults.options.fps, 60);
  EXPECT_FALSE(defaults.options.seed.has_value());
  EXPECT_FALSE(defaults.options.frames.has_value());
  EXPECT_FALSE(defaults.options.stats);

  const auto set = readEnvironment([](const char* n) -> std::optional<std::string> {
    const std::string name(n);
    if (name == "GRIBOLIN_FPS") return std::string("0");
    if (name == "GRIBOLIN_SEED") return std::string("123.25");
    if (name == "GRIBOLIN_FRAMES") return std::string("120");
    if (name == "GRIBOLIN_STATS") return std::string("1");
    return std::string();  // empty counts as unset
  });
  ASSERT_TRUE(set.error.empty()) << set.error;
  EXPECT_EQ(set.options.fps, 0);
  EXPECT_EQ(*set.options.seed, 123.25f);
  EXPECT_EQ(*set.options.frames, 120);
  EXPECT_TRUE(set.options.stats);
}

}  // namespace
}  // namespace gribolin::testing
