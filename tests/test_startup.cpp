/*
 * Checks how a launch becomes behaviour: argument text becomes a mode, environment variables
 * become options, and refused values become messages. The mode tests call chooseMode directly,
 * then let Program act on such texts against a recording platform and read back its trace of
 * calls. The environment tests hand readEnvironment a lookup function, so the variables of the
 * test process cannot change a result. The form of a quoted value is pinned against written-out
 * strings, and quotedValue then builds the text that the error messages must contain.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "scene_script.h"
#include "startup/dispatch.h"
#include "startup/environment.h"
#include "startup/hosting.h"
#include "startup/program.h"
#include "startup/quoting.h"

namespace gribolin::testing {
namespace {

struct DispatchCase {
  const char* text;
  Mode mode;
};

// Either case of the letter is accepted, and an empty text means Run. The whole text has to match:
// one blank before or after it, or a number behind the letter, gives Nothing.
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

// The first element, the program's name, is left out. An empty argument still gets its separating
// blank, so "/s" and "" join to "/s ", which chooseMode answers with Nothing.
TEST(Dispatch, ArgumentsJoinWithSingleBlanks) {
  const char* none[] = {"gribolin"};
  const char* two[] = {"gribolin", "/p", "1234"};
  const char* blank[] = {"gribolin", "/s", ""};
  EXPECT_EQ(joinArguments(1, none), "");
  EXPECT_EQ(joinArguments(3, two), "/p 1234");
  EXPECT_EQ(joinArguments(3, blank), "/s ");
}

TEST(Dispatch, OnlyRunAndConfigureOpenAWindow) {
  // Texts that choose Nothing: start returns normally and the platform sees no call at all. Each
  // text gets its own recorder, so no trace carries over.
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
  // With a limit of one frame the run comes to an end, and start leaves by throwing ProgramEnded.
  // The trace recorded up to then is read afterwards.
  options.frames = 1;
  options.fps = 0;
  r.fake.scriptRandom(quietSetUp());
  Program program(r.platform(), options);
  EXPECT_THROW(program.start("/s"), ProgramEnded);
  const auto lines = r.lines();
  // Stops the test here if the trace is too short for the three indexed reads below.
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
  // The frame rate is a whole number from 0 to 1000, and the frame count starts at 1. A seed may
  // be negative, a fraction or in exponent form, but must be finite: 1e99 is beyond the largest
  // float, about 3.4e38. Text before or after the number is refused, as in " 60" or "12abc"; "6O"
  // ends in a letter.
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
    // Only the variable under test is answered. The others come back as nullopt, meaning unset, so
    // an error can only be about this one.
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

// The environment with one variable set.
EnvironmentResult withOne(const std::string& name, const std::string& value) {
  // Comparing with a std::string compares the characters, not the pointers.
  return readEnvironment([&](const char* n) -> std::optional<std::string> {
    if (n == name) return value;
    return std::nullopt;
  });
}

TEST(Environment, BenchmarkSwitchesAreOneOrZero) {
  struct Case {
    const char* value;
    std::optional<bool> on;  // nullopt: refused
  };
  const Case cases[] = {
      {"1", true},           {"0", false},         {"", false},  // empty counts as unset
      {"yes", std::nullopt}, {"on", std::nullopt}, {"true", std::nullopt},
      {"off", std::nullopt}, {"2", std::nullopt},  {"01", std::nullopt},
      {" 1", std::nullopt},  {"1 ", std::nullopt}, {"-1", std::nullopt},
  };
  for (const char* name : {"GRIBOLIN_PLAIN_YIELD", "GRIBOLIN_PLAIN_DRAWING"}) {
    const bool yield = std::string(name) == "GRIBOLIN_PLAIN_YIELD";
    for (const auto& c : cases) {
      const EnvironmentResult result = withOne(name, c.value);
      const std::string what = std::string(name) + "=\"" + c.value + "\"";
      // For a refused value only the message is checked, with the name, the value and the two
      // accepted settings in one piece. The options are not looked at.
      if (!c.on) {
        EXPECT_NE(result.error.find(what + " is not valid: expected 1 (on) or 0 (off)."), std::string::npos)
            << what << ": " << result.error;
        continue;
      }
      ASSERT_EQ(result.error, "") << what;
      EXPECT_EQ(yield ? result.options.plainYield : result.options.plainDrawing, *c.on) << what;
      // The other switch must stay off even when this one is on, which catches two names wired to
      // one option.
      EXPECT_FALSE(yield ? result.options.plainDrawing : result.options.plainYield) << what << ": only its own switch";
    }
  }
}

// The limit counts what is shown: a printable character, a whole UTF-8 sequence or one escaped
// byte each count as one. A value that is cut gets its full length in bytes after the quotes: 81
// two-byte accents show 80 of them, 160 bytes, and report 162.
TEST(BadValues, QuotedAtMost80CharactersWithUnprintableBytesEscaped) {
  const std::string eighty(80, '7');
  const std::string e = "\xC3\xA9";  // U+00E9 in UTF-8: two bytes, one character
  std::string eightyOneAccents;
  for (int n = 0; n < 81; ++n) eightyOneAccents += e;
  struct Case {
    const char* what;
    std::string value;
    std::string quoted;
  };
  // Broken, overlong, surrogate and out-of-range sequences are escaped byte by byte. Valid UTF-8
  // is kept unless it is a control or reorders the text, so U+0085 and U+202E are escaped too.
  const Case cases[] = {
      {"a short value", "fast", "\"fast\""},
      {"80 characters, whole", eighty, "\"" + eighty + "\""},
      {"81 characters, cut", eighty + "9", "\"" + eighty + "\"... (81 bytes)"},
      {"100,000 characters, cut", std::string(100000, 'x'), "\"" + std::string(80, 'x') + "\"... (100000 bytes)"},
      {"control characters", "6\n0\t\x1B[2J\x7F\x01", "\"6\\x0A0\\x09\\x1B[2J\\x7F\\x01\""},
      {"a NUL inside",
       std::string("6\0"
                   "0",
                   3),
       "\"6\\x000\""},
      {"bytes that are not UTF-8",
       "\xFF\xFE"
       "60",
       "\"\\xFF\\xFE60\""},
      {"a cut sequence", "60\xC3", "\"60\\xC3\""},
      {"a sequence broken after two bytes",
       "\xE2\x82"
       "A",
       "\"\\xE2\\x82A\""},
      {"an overlong slash", "\xC0\xAF", "\"\\xC0\\xAF\""},
      {"a surrogate", "\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},
      {"UTF-8 text, kept", "caf" + e + " \xF0\x9F\x98\x80", "\"caf" + e + " \xF0\x9F\x98\x80\""},
      {"a C1 control",
       "a\xC2\x85"
       "b",
       "\"a\\xC2\\x85b\""},
      {"a mark that reverses the text",
       "\xE2\x80\xAE"
       "06",
       "\"\\xE2\\x80\\xAE06\""},
      {"characters counted, not bytes", eightyOneAccents, "\"" + eightyOneAccents.substr(0, 160) + "\"... (162 bytes)"},
      {"100 bad bytes: 80 shown", std::string(100, '\xFF'),
       [] {
         // Each bad byte takes four characters once escaped, so the 80 shown fill 320 between the
         // quotes.
         std::string q = "\"";
         for (int n = 0; n < 80; ++n) q += "\\xFF";
         return q + "\"... (100 bytes)";
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedValue(c.value), c.quoted) << c.what;
}

TEST(BadValues, EveryMessageAboutAValueQuotesItSo) {
  // 11 bytes of escape sequence, text and a bad byte, then 100000 digits. Quoted, the first 11
  // take 20 characters and 69 digits follow; with two quotes and the 18 of "... (100011 bytes)"
  // that makes 109, under the limit of 120.
  const std::string value = "\x1B]0;owned\x07\xFF" + std::string(100000, '9');
  const std::string quoted = quotedValue(value);
  ASSERT_LT(quoted.size(), 120u) << "the quoting itself is bounded";
  // Pairs of the text a message must contain and the message itself.
  std::vector<std::pair<std::string, std::string>> messages;
  for (const char* name : {"GRIBOLIN_FPS", "GRIBOLIN_SEED", "GRIBOLIN_FRAMES", "GRIBOLIN_STATS", "GRIBOLIN_PLAIN_YIELD",
                           "GRIBOLIN_PLAIN_DRAWING"}) {
    messages.emplace_back(std::string(name) + "=" + quoted, withOne(name, value).error);
  }
  // The second argument is the window variable's value. The two option forms below pass nullopt
  // for it, so the bad value reaches chooseLaunch by one way at a time.
  messages.emplace_back("XSCREENSAVER_WINDOW=" + quoted, chooseLaunch("", value).error);
  messages.emplace_back("--window-id " + quoted, chooseLaunch("--window-id " + value, std::nullopt).error);
  messages.emplace_back("-window-id " + quoted, chooseLaunch("-window-id " + value, std::nullopt).error);
  for (const auto& [expected, message] : messages) {
    EXPECT_NE(message.find(expected), std::string::npos) << message.substr(0, 300);
    EXPECT_LT(message.size(), 300u) << expected;
    // A byte above 0x7F fails whether char is signed or not: it is negative and below 0x20, or it
    // is above 0x7E.
    for (char c : message) {
      ASSERT_TRUE(c >= 0x20 && c <= 0x7E)
          << expected << ": only printable ASCII, found byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
  }
}

TEST(Environment, DefaultsAndParsedValues) {
  const auto defaults = readEnvironment([](const char*) { return std::optional<std::string>{}; });
  EXPECT_EQ(defaults.options.fps, 60);
  EXPECT_FALSE(defaults.options.seed.has_value());
  EXPECT_FALSE(defaults.options.frames.has_value());
  EXPECT_FALSE(defaults.options.stats);

  // The return type is spelled out because the branches return plain strings, while the lookup has
  // to give an optional.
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
  // 123.25 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(*set.options.seed, 123.25f);
  EXPECT_EQ(*set.options.frames, 120);
  EXPECT_TRUE(set.options.stats);
}

}  // namespace
}  // namespace gribolin::testing
