// The choice made before Qt starts: which displays are tried, in which
// order, what stops the search, and the line given where none will do.
// The connections themselves are tried on real servers by
// program/no_display.sh and program/depths.sh.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "backends/qt/display_check.h"

namespace gribolin {
namespace {

// Servers that are "there", by the name they are asked for; anything else
// does not answer.  Each question is noted.
class FakeProbe final : public DisplayProbe {
 public:
  // The prefix goes only into the noted question; the lookup uses the bare name, so the map's keys
  // carry no "x11 ".
  DisplayAnswer x11(const std::string& name) override { return ask("x11 " + name, x11_, name); }
  DisplayAnswer wayland(const std::string& socket) override { return ask("wayland " + socket, wayland_, socket); }
  std::string asked;

 private:
  // Notes the question before looking the name up, so a display that fails to answer still shows
  // in the record. Two questions read "wayland /run/user/wayland-9, x11 :1".
  DisplayAnswer ask(const std::string& question, const std::map<std::string, DisplayAnswer>& servers,
                    const std::string& name) {
    asked += (asked.empty() ? "" : ", ") + question;
    const auto it = servers.find(name);
    // A name in neither map needs no entry to be a dead server. The rows with ":2", "wayland-9"
    // and "wayland-0" rely on this, so adding one of those names here would change what they test.
    return it == servers.end() ? DisplayAnswer{DisplayAnswer::NoAnswer, 0, {}} : it->second;
  }
  // Each answer holds the outcome, the colour depth and the server's reason. The depths stand on
  // both sides of the 15 bits the message asks for: 8 is turned down, 16 and 24 pass. "no cookie"
  // comes back in brackets in the refusal's problem line.
  const std::map<std::string, DisplayAnswer> x11_ = {
      {":1", {DisplayAnswer::Answered, 24, {}}},     {":8", {DisplayAnswer::Answered, 8, {}}},
      {":16", {DisplayAnswer::Answered, 16, {}}},    {":locked", {DisplayAnswer::Refused, 0, "no cookie"}},
      {"bad name", {DisplayAnswer::BadName, 0, {}}},
  };
  // Keys are full socket paths, so a row gets an answer only if the folder and the display name
  // were joined first: "/run/user" and "wayland-1" give the first key, while the second is found
  // from an absolute WAYLAND_DISPLAY alone.
  const std::map<std::string, DisplayAnswer> wayland_ = {
      {"/run/user/wayland-1", {DisplayAnswer::Answered, 0, {}}},
      {"/srv/compositor", {DisplayAnswer::Answered, 0, {}}},
  };
};

// One row of the table. `env` is the whole environment the code under test sees: a variable left
// out of it counts as not set.
struct Case {
  const char* what;
  std::map<std::string, std::string> env;
  // Compared as one string, so a question too many, missing or out of order fails the row; ""
  // demands that no server is asked at all.
  const char* asked;    // the questions put to the servers, in order
  const char* problem;  // "" where the program goes on
  // Also filled in when the depth itself is the problem: the rows that reach ":8" expect 8
  // together with a message.
  int x11Depth;         // the depth of the X display Qt will use; 0 for none
};

TEST(JudgeDisplays, TriesWhatQtWillTryAndSaysWhatFailed) {
  // Must stay the folder used in the probe's Wayland keys, or the row where Wayland answers first
  // would find no server.
  const std::string run = "/run/user";
  const Case cases[] = {
      {"nothing set", {}, "", "gribolin: cannot open a display: DISPLAY is not set and WAYLAND_DISPLAY is not set", 0},
      {"an X display", {{"DISPLAY", ":1"}}, "x11 :1", "", 24},
      {"16 bits: drawn, and its depth told for Qt's images", {{"DISPLAY", ":16"}}, "x11 :16", "", 16},
      {"8 bits",
       {{"DISPLAY", ":8"}},
       "x11 :8",
       "gribolin: cannot draw on the X display \":8\": its colour depth is 8 bits, and gribolin needs 15 or more",
       8},
      {"refused, with the server's reason",
       {{"DISPLAY", ":locked"}},
       "x11 :locked",
       "gribolin: cannot open a display: the X display \":locked\" refuses the connection (no cookie) and "
       "WAYLAND_DISPLAY is not set",
       0},
      {"not a display name",
       {{"DISPLAY", "bad name"}},
       "x11 bad name",
       "gribolin: cannot open a display: DISPLAY=\"bad name\" is not the name of an X display and WAYLAND_DISPLAY is "
       "not set",
       0},
      {"Wayland answers first: the X display is not asked, nor its depth judged",
       {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", ":8"}},
       "wayland /run/user/wayland-1",
       "",
       0},
      {"Wayland does not answer: X11 next",
       {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", ":1"}},
       "wayland /run/user/wayland-9, x11 :1",
       "",
       24},
      {"neither answers: both named, in Qt's order",
       {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", ":2"}},
       "wayland /run/user/wayland-9, x11 :2",
       "gribolin: cannot open a display: the Wayland display \"wayland-9\" does not answer and the X display \":2\" "
       "does not answer",
       0},
      {"a Wayland socket given by its path",
       {{"WAYLAND_DISPLAY", "/srv/compositor"}},
       "wayland /srv/compositor",
       "",
       0},
      {"a Wayland name with no folder to find it in",
       {{"WAYLAND_DISPLAY", "wayland-1"}},
       "",
       "gribolin: cannot open a display: the Wayland display \"wayland-1\" cannot be found: XDG_RUNTIME_DIR, the "
       "folder of its socket, is not set and DISPLAY is not set",
       0},
      {"a Wayland session without WAYLAND_DISPLAY: its usual name, then X11",
       {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", ":1"}},
       "wayland /run/user/wayland-0, x11 :1",
       "",
       24},
      {"a socket handed down by the compositor is left to Qt, untouched",
       {{"WAYLAND_SOCKET", "5"}, {"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", run}},
       "",
       "",
       0},
      {"Qt's offscreen platform needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, "", "", 0},
      {"QT_QPA_PLATFORM=xcb: Wayland is not tried, nor named",
       {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", run}, {"DISPLAY", ":2"}},
       "x11 :2",
       "gribolin: cannot open a display: the X display \":2\" does not answer (QT_QPA_PLATFORM=xcb)",
       0},
      {"a list with the plugins' options: what follows a failure is tried by Qt",
       {{"QT_QPA_PLATFORM", "xcb:nomitshm;offscreen"}, {"DISPLAY", ":2"}},
       "x11 :2",
       "",
       0},
      {"a list of both, X11 first",
       {{"QT_QPA_PLATFORM", "xcb;wayland"},
        {"WAYLAND_DISPLAY", "wayland-1"},
        {"XDG_RUNTIME_DIR", run},
        {"DISPLAY", ":8"}},
       "x11 :8",
       "gribolin: cannot draw on the X display \":8\": its colour depth is 8 bits, and gribolin needs 15 or more",
       8},
  };
  for (const Case& c : cases) {
    // A new probe for each row, since `asked` only grows and would carry over the questions of the
    // row before.
    FakeProbe probe;
    // Answers from the row alone, so the DISPLAY or WAYLAND_DISPLAY of the machine running the
    // tests cannot change a result. Unset is nullopt, which is distinct from a variable set to an
    // empty string.
    const EnvironmentLookup env = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    const DisplayVerdict verdict = judgeDisplays(env, probe);
    // These checks do not stop the test, so one run reports every failing row, each named by its
    // `what`.
    EXPECT_EQ(probe.asked, c.asked) << c.what;
    EXPECT_EQ(verdict.problem, c.problem) << c.what;
    EXPECT_EQ(verdict.x11Depth, c.x11Depth) << c.what;
  }
}

}  // namespace
}  // namespace gribolin
