#include "backends/qt/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#if defined(GRIBOLIN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace gribolin {
namespace {

// Runs `attempt` on a thread of its own and waits at most `seconds` for it.
// A connection that never answers keeps its thread blocked until the
// process ends, which it then does soon.
template <typename Result, typename Attempt>
Result within(double seconds, Attempt attempt, Result late) {
  std::promise<Result> answer;
  std::future<Result> result = answer.get_future();
  std::thread([attempt, answer = std::move(answer)]() mutable { answer.set_value(attempt()); }).detach();
  if (result.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) return late;
  return result.get();
}

#if defined(GRIBOLIN_HAVE_XCB)
using X11Connection = xcb_connection_t*;
#else
using X11Connection = void*;
#endif

struct X11Attempt {
  DisplayAnswer answer;
  X11Connection connection = nullptr;  // open, when it answered
};

X11Attempt connectX11(const std::string& name) {
#if defined(GRIBOLIN_HAVE_XCB)
  char* host = nullptr;
  int display = 0, screen = 0;
  if (xcb_parse_display(name.c_str(), &host, &display, &screen) == 0) return {{DisplayAnswer::BadName, 0, {}}};
  std::free(host);
  xcb_connection_t* connection = xcb_connect(name.c_str(), &screen);
  if (xcb_connection_has_error(connection) == 0) {
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int n = 0; n < screen && roots.rem != 0; ++n) xcb_screen_next(&roots);
    // A screen number the server does not have is as good as no server.
    if (roots.rem != 0) return {{DisplayAnswer::Answered, roots.data->root_depth, {}}, connection};
  }
  xcb_disconnect(connection);
  return {{DisplayAnswer::NoAnswer, 0, {}}};
#else
  (void)name;
  return {{DisplayAnswer::NotChecked, 0, {}}};
#endif
}

// A Wayland compositor answers when its socket takes a connection; nothing
// more is asked of it.
DisplayAnswer connectWayland(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return {DisplayAnswer::BadName, 0, {}};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {DisplayAnswer::NoAnswer, 0, {}};
  const bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return {taken ? DisplayAnswer::Answered : DisplayAnswer::NoAnswer, 0, {}};
}

// The first line of `file` that holds more than blanks, without them at its ends.
std::string firstLine(std::FILE* file) {
  std::rewind(file);
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string text = line;
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  }
  return "";
}

class ServerProbe final : public DisplayProbe {
 public:
  explicit ServerProbe(double deadline) : deadline_(deadline) {}
  ~ServerProbe() override {
#if defined(GRIBOLIN_HAVE_XCB)
    for (xcb_connection_t* c : kept_) xcb_disconnect(c);
#endif
  }
  DisplayAnswer x11(const std::string& name) override {
    // A server that refuses the connection gives a reason, which libxcb
    // writes on standard error itself; it is caught here to go into the one
    // line that the program prints.
    std::FILE* words = std::tmpfile();
    std::fflush(stderr);
    const int saved = words != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved >= 0) dup2(fileno(words), STDERR_FILENO);
    const X11Attempt attempt = within(
        deadline_, [name] { return connectX11(name); }, X11Attempt{{DisplayAnswer::NoAnswer, 0, {}}});
    if (saved >= 0) {
      dup2(saved, STDERR_FILENO);
      close(saved);
    }
    if (attempt.connection != nullptr) kept_.push_back(attempt.connection);
    DisplayAnswer answer = attempt.answer;
    if (words != nullptr) {
      const std::string said = firstLine(words);
      std::fclose(words);
      if (answer.kind == DisplayAnswer::NoAnswer && !said.empty()) answer = {DisplayAnswer::Refused, 0, said};
    }
    return answer;
  }
  DisplayAnswer wayland(const std::string& socket) override {
    const DisplayAnswer late{DisplayAnswer::NoAnswer, 0, {}};
    return within(
        deadline_, [socket] { return connectWayland(socket); }, late);
  }

 private:
  double deadline_;
  std::vector<X11Connection> kept_;
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The platform names Qt will try, in order.  Without QT_QPA_PLATFORM it
// tries Wayland first where WAYLAND_DISPLAY is set or the session is a
// Wayland one, and X11 (its default) after.
std::vector<std::string> platformsToTry(const EnvironmentLookup& env) {
  std::vector<std::string> names;
  if (const auto chosen = env("QT_QPA_PLATFORM")) {
    std::size_t start = 0;
    while (start <= chosen->size()) {
      std::size_t end = chosen->find(';', start);
      if (end == std::string::npos) end = chosen->size();
      // "xcb:option=value": the options are the plugin's own.
      const std::string entry = chosen->substr(start, end - start);
      names.push_back(entry.substr(0, entry.find(':')));
      start = end + 1;
    }
    return names;
  }
  if (env("WAYLAND_DISPLAY") || env("XDG_SESSION_TYPE").value_or("") == "wayland") names.push_back("wayland");
  names.push_back("xcb");
  return names;
}

}  // namespace

std::unique_ptr<DisplayProbe> serverProbe(double deadlineSeconds) {
  return std::make_unique<ServerProbe>(deadlineSeconds);
}

DisplayVerdict judgeDisplays(const EnvironmentLookup& env, DisplayProbe& probe) {
  const auto chosen = env("QT_QPA_PLATFORM");
  std::vector<std::string> failures;
  bool waylandTried = false;
  for (const std::string& platform : platformsToTry(env)) {
    if (platform == "xcb") {
      const auto name = env("DISPLAY");
      if (!name) {
        failures.push_back("DISPLAY is not set");
        continue;
      }
      const DisplayAnswer answer = probe.x11(*name);
      if (answer.kind == DisplayAnswer::BadName) {
        failures.push_back("DISPLAY=" + quoted(*name) + " is not the name of an X display");
        continue;
      }
      if (answer.kind == DisplayAnswer::NoAnswer) {
        failures.push_back("the X display " + quoted(*name) + " does not answer");
        continue;
      }
      if (answer.kind == DisplayAnswer::Refused) {
        failures.push_back("the X display " + quoted(*name) + " refuses the connection" +
                           (answer.reason.empty() ? "" : " (" + answer.reason + ")"));
        continue;
      }
      if (answer.kind == DisplayAnswer::Answered && answer.depth < kLeastX11Depth) {
        return {"gribolin: cannot draw on the X display " + quoted(*name) + ": its colour depth is " +
                    std::to_string(answer.depth) + " bits, and gribolin needs " + std::to_string(kLeastX11Depth) +
                    " or more",
                answer.depth};
      }
      return {"", answer.depth};
    }
    if (platform.rfind("wayland", 0) == 0) {
      waylandTried = true;
      // A socket handed down by the compositor can be connected only once,
      // and that is Qt's to do.
      if (env("WAYLAND_SOCKET")) return {};
      const std::string name = env("WAYLAND_DISPLAY").value_or("wayland-0");
      std::string socket = name;
      if (name.front() != '/') {
        const auto folder = env("XDG_RUNTIME_DIR");
        if (!folder) {
          failures.push_back("the Wayland display " + quoted(name) +
                             " cannot be found: XDG_RUNTIME_DIR, the folder of its socket, is not set");
          continue;
        }
        socket = *folder + "/" + name;
      }
      const DisplayAnswer answer = probe.wayland(socket);
      if (answer.kind == DisplayAnswer::NoAnswer || answer.kind == DisplayAnswer::BadName) {
        failures.push_back("the Wayland display " + quoted(name) + " does not answer");
        continue;
      }
      return {};
    }
    // A platform of Qt's own (offscreen, vnc, ...): Qt says itself what it lacks.
    return {};
  }
  if (!chosen && !waylandTried) failures.push_back("WAYLAND_DISPLAY is not set");
  std::string problem = "gribolin: cannot open a display: ";
  for (std::size_t n = 0; n < failures.size(); ++n) problem += (n == 0 ? "" : " and ") + failures[n];
  if (chosen) problem += " (QT_QPA_PLATFORM=" + *chosen + ")";
  return {problem, 0};
}

namespace {
// Long enough for a display across a slow network, short enough that a
// user who started the program sees why it will not come up.
constexpr double kDeadlineSeconds = 5;
}  // namespace

DisplayCheck::DisplayCheck(DisplayVerdict verdict, std::unique_ptr<DisplayProbe> probe)
    : verdict_(std::move(verdict)), probe_(std::move(probe)) {}
DisplayCheck::~DisplayCheck() = default;
DisplayCheck::DisplayCheck(DisplayCheck&&) noexcept = default;
DisplayCheck& DisplayCheck::operator=(DisplayCheck&&) noexcept = default;

DisplayCheck checkDisplay(std::FILE* messages) {
  std::unique_ptr<DisplayProbe> probe = serverProbe(kDeadlineSeconds);
  DisplayVerdict verdict = judgeDisplays(processEnvironment(), *probe);
  if (!verdict.problem.empty() && messages != nullptr) std::fprintf(messages, "%s\n", verdict.problem.c_str());
  return DisplayCheck(std::move(verdict), std::move(probe));
}

}  // namespace gribolin
