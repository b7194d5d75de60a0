// The one start-up of both programs, on the fake platform: what each
// setting, trace path and argument text leads to, and a trace that cannot
// be written in full.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "fake_platform.h"
#include "platform/trace.h"
#include "startup/entry.h"

namespace gribolin::testing {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed at the end.
class Scratch {
 public:
  // The folder takes its name from the running test, so tests of different names never share one.
  // It is cleared before it is created, since a run that stopped half way leaves its files behind
  // and their contents would count in the checks.
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / (std::string("gribolin-entry-") + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    // The overload with an error code does not throw; an exception leaving a destructor would
    // terminate the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Gives a path without creating anything. A name such as "none/trace" therefore lies in a folder
  // that does not exist, and an empty name gives the scratch folder itself, with a separator at
  // the end.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Reads in binary so that line ends are compared as written. A file that cannot be opened reads as
// empty too.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One start of the program: the environment and text it is given, and what
// came of it.
struct Start {
  std::map<std::string, std::string> variables;
  std::string text;
  bool hostTextsCount = true;
  // The backend cannot start (no display, say): makePlatform gives null.
  bool backendFails = false;

  // Keeps -1 until the start has ended one way or the other, so a status of 0 is a real result and
  // not a default.
  int status = -1;
  std::vector<std::string> told;
  // Stays empty if makePlatform was not called, which is how the tests tell a refusal before the
  // backend from a later one.
  std::optional<RunOptions> built;  // the settings the backend was built with, if it was

  // Runs the start-up once and returns the object, so a test can write go().status. The callbacks
  // capture this and append to told, so each Start is meant for a single run.
  Start& go() {
    Entry entry;
    entry.argumentText = text;
    // Answers from the map alone, which keeps the variables of the machine running the tests out
    // of the result. An absent name gives nullopt, which differs from a variable set to the empty
    // string.
    entry.environment = [this](const char* name) -> std::optional<std::string> {
      auto it = variables.find(name);
      if (it == variables.end()) return std::nullopt;
      return it->second;
    };
    entry.hostTextsCount = hostTextsCount;
    entry.makePlatform = [this](const RunOptions& options) -> std::unique_ptr<Platform> {
      // Recorded before the failure check, so built has a value even when the backend then refuses
      // to start.
      built = options;
      if (backendFails) return nullptr;
      return std::make_unique<FakePlatform>();
    };
    entry.tellUser = [this](const std::string& message) { told.push_back(message); };
    // The ending reaches the test in one of two ways, as the return value of runEntry or as a
    // ProgramEnded exception that carries the status. Both end up in status.
    try {
      status = runEntry(entry);
    } catch (const ProgramEnded& e) {
      status = e.status;
    }
    return *this;
  }
};

// Each row fixes three results together: the status, the message if there is one, and whether the
// start got as far as building a backend. The refused rows end with 2, one message and no backend.
TEST(Entry, EachCourseFromTheSettingsAndTheText) {
  Scratch scratch;
  const std::string trace = scratch.file("trace");
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::string text;
    bool hostTextsCount;
    int status;
    const char* says;  // null: nothing told
    bool builds;
  };
  // The text "--window-id zzz" appears twice on purpose: with hostTextsCount true it is a bad id
  // and ends with 2, with false it is a text that chooses nothing and ends with 0 in silence. The
  // saver row asks for one frame so that the run ends by itself.
  const Case cases[] = {
      {"a bad setting", {{"GRIBOLIN_FPS", "fast"}}, "/s", true, 2, "GRIBOLIN_FPS=\"fast\" is not valid", false},
      {"a trace in a folder that is not there",
       {{"GRIBOLIN_TRACE", scratch.file("none/trace")}},
       "/s",
       true,
       2,
       "cannot be written",
       false},
      {"a trace path that is a folder",
       {{"GRIBOLIN_TRACE", scratch.file("")}},
       "/s",
       true,
       2,
       "it is a folder, not a regular file",
       false},
      {"a bad window id", {}, "--window-id zzz", true, 2, "--window-id \"zzz\" is not valid", false},
      {"a window id where hosts do not count", {}, "--window-id zzz", false, 0, nullptr, false},
      {"a bad XSCREENSAVER_WINDOW",
       {{"XSCREENSAVER_WINDOW", "zzz"}},
       "",
       true,
       2,
       "XSCREENSAVER_WINDOW=\"zzz\"",
       false},
      {"a preview request", {{"GRIBOLIN_TRACE", trace}}, "/p 1234", true, 0, nullptr, false},
      {"the dialog", {{"GRIBOLIN_TRACE", trace}}, "/c", true, 0, nullptr, true},
      {"the saver for one frame", {{"GRIBOLIN_FRAMES", "1"}, {"GRIBOLIN_FPS", "0"}}, "/s", true, 0, nullptr, true},
  };
  for (const auto& c : cases) {
    Start start;
    start.variables = c.variables;
    start.text = c.text;
    start.hostTextsCount = c.hostTextsCount;
    start.go();
    EXPECT_EQ(start.status, c.status) << c.what;
    if (c.says != nullptr) {
      // This has to be an ASSERT, because the next checks index told[0], which is undefined on an
      // empty vector.
      ASSERT_EQ(start.told.size(), 1u) << c.what << ": one message";
      EXPECT_NE(start.told[0].find(c.says), std::string::npos) << c.what << ": " << start.told[0];
      // rfind with position 0 can match at the very start alone, so this checks that the message
      // begins with the program's name.
      EXPECT_EQ(start.told[0].rfind("gribolin: ", 0), 0u) << c.what << ": " << start.told[0];
    } else {
      EXPECT_TRUE(start.told.empty()) << c.what << ": " << (start.told.empty() ? "" : start.told[0]);
    }
    EXPECT_EQ(start.built.has_value(), c.builds) << c.what << ": whether the backend is built";
  }
}

TEST(Entry, TheTraceFileIsEmptiedThenWritten) {
  Scratch scratch;
  const std::string trace = scratch.file("trace");
  // The unnamed stream is destroyed at the end of this statement, so the old text is flushed and
  // closed before the first start opens the file.
  std::ofstream(trace) << "an older run's trace\n";
  Start nothing;
  nothing.variables = {{"GRIBOLIN_TRACE", trace}};
  nothing.text = "/p 1234";
  EXPECT_EQ(nothing.go().status, 0);
  EXPECT_EQ(contents(trace), "") << "a text that chooses nothing leaves an empty trace";

  // The second start uses the same path and must begin at offset 0. What the dialog writes after
  // its first line is left open here.
  Start dialog;
  dialog.variables = {{"GRIBOLIN_TRACE", trace}};
  dialog.text = "/c";
  EXPECT_EQ(dialog.go().status, 0);
  EXPECT_EQ(contents(trace).rfind("show Form2\n", 0), 0u) << contents(trace);
}

TEST(Entry, ABackendThatCannotStartEndsWithStatusTwoAndAnEmptyTrace) {
  Scratch scratch;
  const std::string trace = scratch.file("trace");
  // The saver and the dialog are both tried, since each of them needs a backend. Both starts can
  // share one trace path because neither may write to it.
  for (const char* text : {"/s", "/c"}) {
    Start start;
    start.variables = {{"GRIBOLIN_TRACE", trace}};
    start.text = text;
    start.backendFails = true;
    EXPECT_EQ(start.go().status, 2) << text;
    EXPECT_TRUE(start.built.has_value()) << text;
    EXPECT_TRUE(start.told.empty()) << text << ": the backend said why itself";
    EXPECT_EQ(contents(trace), "") << text;
  }
}

// The dialog text is used because it builds a backend and returns without a frame limit being set.
TEST(Entry, BenchmarkSwitchesReachTheBackend) {
  struct Case {
    std::map<std::string, std::string> variables;
    bool plainYield, plainDrawing;
  };
  // The last row sets GRIBOLIN_PLAIN_YIELD to "0" and expects false, so the value counts and not
  // just the presence of the variable. It also shows that the two switches do not affect each
  // other.
  const Case cases[] = {
      {{}, false, false},
      {{{"GRIBOLIN_PLAIN_YIELD", "1"}}, true, false},
      {{{"GRIBOLIN_PLAIN_DRAWING", "1"}}, false, true},
      {{{"GRIBOLIN_PLAIN_YIELD", "0"}, {"GRIBOLIN_PLAIN_DRAWING", "1"}}, false, true},
  };
  for (const auto& c : cases) {
    Start start;
    start.variables = c.variables;
    start.text = "/c";
    start.go();
    ASSERT_TRUE(start.built.has_value());
    EXPECT_EQ(start.built->plainYield, c.plainYield);
    EXPECT_EQ(start.built->plainDrawing, c.plainDrawing);
  }
}

#if !defined(_WIN32)
TEST(Entry, AFifoOrADeviceIsRefusedWithoutWaiting) {
  Scratch scratch;
  const std::string fifo = scratch.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "a FIFO with no reader";
  // /dev/null would take every write without an error, so its refusal has to come from the kind of
  // file and not from a failed write.
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {fifo, "it is a FIFO (named pipe), not a regular file"},
      {"/dev/full", "it is a character device, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    Start start;
    start.variables = {{"GRIBOLIN_TRACE", c.path}};
    start.text = "/s";
    // Opening the FIFO for writing would wait here for a reader forever.
    start.go();
    EXPECT_EQ(start.status, 2) << c.path;
    ASSERT_EQ(start.told.size(), 1u) << c.path;
    EXPECT_NE(start.told[0].find("GRIBOLIN_TRACE=\"" + c.path + "\" cannot be written: " + c.says), std::string::npos)
        << start.told[0];
    // An empty built shows that the trace path is judged before the backend is asked for.
    EXPECT_FALSE(start.built.has_value()) << c.path;
  }
}

// The decorator on a file whose writes fail as on a full disk.
struct FullDisk {
  // Declared before trace, which is built on it. Members are destroyed in reverse order, so the
  // decorator goes before the platform it wraps.
  FakePlatform fake;
  std::unique_ptr<TracePlatform> trace;
  std::vector<std::string> reports;

  // If the file cannot be opened, trace stays null and the tests assert on that before using it.
  // The callback captures this, so the object must stay where it was constructed.
  explicit FullDisk(const char* path = "/dev/full") {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    trace = std::make_unique<TracePlatform>(fake, file);
    trace->onIncomplete([this](const std::string& reason) { reports.push_back(reason); });
  }
  // Returns the status the program really ended with, which may differ from the one asked for. -1
  // means that EndProgram came back without ending anything.
  int endWith(int status) {
    try {
      trace->EndProgram(status);
    } catch (const ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }
};

TEST(TraceFailure, ATraceNotWrittenInFullIsReportedOnceAndEndsNonZero) {
  struct Case {
    const char* what;
    int lines;  // lines written before the end; the buffer holds 64 KiB
    int status, ends;
  };
  // Three lines fit in the buffer, so the error shows up at the last flush. A line such as "rnd 0"
  // takes 6 bytes with its line end, so 20000 lines are at least 120000 bytes, more than the 65536
  // of the buffer, and a write fails during the run. A status of 0 is replaced, while a 2 is kept.
  const Case cases[] = {
      {"a few lines, lost at the last flush", 3, 0, TracePlatform::kIncompleteStatus},
      {"many lines, lost on the way", 20000, 0, TracePlatform::kIncompleteStatus},
      {"another failure's status stands", 3, 2, 2},
  };
  for (const auto& c : cases) {
    FullDisk disk;
    ASSERT_NE(disk.trace, nullptr) << "/dev/full opens for writing";
    for (int n = 0; n < c.lines; ++n) disk.trace->Rnd();
    EXPECT_EQ(disk.endWith(c.status), c.ends) << c.what;
    ASSERT_EQ(disk.reports.size(), 1u) << c.what << ": reported once";
    EXPECT_EQ(disk.reports[0], std::strerror(ENOSPC)) << c.what;
    // Asking again after the end still gives the failure status for a 0, and must not add a second
    // report.
    EXPECT_EQ(disk.trace->endStatus(0), TracePlatform::kIncompleteStatus) << c.what;
    EXPECT_EQ(disk.reports.size(), 1u) << c.what << ": not reported again";
  }
  // The same run on a file that takes every line ends as asked, unreported.
  Scratch scratch;
  // This is the control: with as many lines as the long case, it shows that the report comes from
  // the failed write and not from the length of the trace.
  FullDisk fine(scratch.file("trace").c_str());
  ASSERT_NE(fine.trace, nullptr);
  for (int n = 0; n < 20000; ++n) fine.trace->Rnd();
  EXPECT_EQ(fine.endWith(0), 0);
  EXPECT_TRUE(fine.reports.empty());
}
#endif

}  // namespace
}  // namespace gribolin::testing
