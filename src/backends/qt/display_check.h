// The display, looked at before Qt opens it.  Where Qt cannot reach any
// display it aborts with a core dump, and on an X server of a colour depth
// it cannot draw on it crashes in its painting or floods the log; here such
// a display gets one line on standard error instead.  Kept apart so that no
// X header reaches the rest of the backend.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "startup/environment.h"

namespace gribolin {

// What trying one display found.
struct DisplayAnswer {
  enum Kind {
    Answered,    // the server took the connection
    NoAnswer,    // nothing there, or no answer within the deadline
    Refused,     // the server answered no (`reason` says why, when it said)
    BadName,     // the name is not one of a display at all
    NotChecked,  // it cannot be tried without spoiling it for Qt, or the build cannot try it
  };
  Kind kind = NotChecked;
  int depth = 0;       // X: the depth of the screen's root window, in bits a pixel
  std::string reason;  // Refused: the server's words
};

// Connects to displays, behind an interface so that the choice made from
// the answers can be tested without servers.
class DisplayProbe {
 public:
  virtual ~DisplayProbe() = default;
  // `name` is an X display name as DISPLAY gives it (never empty).
  virtual DisplayAnswer x11(const std::string& name) = 0;
  // `socket` is the path of a Wayland compositor's socket.
  virtual DisplayAnswer wayland(const std::string& socket) = 0;
};

// The real connections, each given at most `deadlineSeconds` to answer: a
// stopped server takes the connection and never answers.  Connections to X
// servers stay open while the probe lives.
std::unique_ptr<DisplayProbe> serverProbe(double deadlineSeconds);

struct DisplayVerdict {
  // One line for standard error where the program cannot go on; empty when
  // it can (or when Qt is to use a platform of its own, such as offscreen).
  std::string problem;
  // The depth of the X display Qt will draw on; 0 where it will use another.
  int x11Depth = 0;
};

// Tries the displays Qt will try, in its order (QT_QPA_PLATFORM, or else
// Wayland where WAYLAND_DISPLAY or the session says so, then X11), and stops
// at the first that answers.
DisplayVerdict judgeDisplays(const EnvironmentLookup& env, DisplayProbe& probe);

// The smallest X depth Qt's X11 backend draws on (15 bits: 5-5-5).
constexpr int kLeastX11Depth = 15;

// What checkDisplay found.  While it lives, the connection it made to the X
// server stays open: an X server whose last client goes away resets, and
// while it does it turns away whoever connects, which would be Qt, a moment
// later.  Keep it until Qt has connected.
class DisplayCheck {
 public:
  DisplayCheck(DisplayVerdict verdict, std::unique_ptr<DisplayProbe> probe);
  ~DisplayCheck();
  DisplayCheck(DisplayCheck&&) noexcept;
  DisplayCheck& operator=(DisplayCheck&&) noexcept;

  // False where the program cannot go on (it then ends with status 2).
  bool usable() const { return verdict_.problem.empty(); }
  const std::string& problem() const { return verdict_.problem; }
  // Whether Qt may send its images to the X server over the socket
  // (QT_XCB_NO_MITSHM) rather than through shared memory.  Not where
  // pixels are 16 bits wide: there Qt's socket path reads past the end of
  // its own image.
  bool qtMaySendImagesOverSocket() const { return verdict_.x11Depth != 15 && verdict_.x11Depth != 16; }

 private:
  DisplayVerdict verdict_;
  std::unique_ptr<DisplayProbe> probe_;  // holds the connections
};

// Looks at the displays of this process's environment through real
// connections (judgeDisplays), and writes the problem, where there is one,
// as one line on `messages` (nothing when it is nullptr).
DisplayCheck checkDisplay(std::FILE* messages);

}  // namespace gribolin
