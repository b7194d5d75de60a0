// Hosted mode: Linux screen-saver hosts (XScreenSaver, xsecurelock, MATE's
// and Xfce's savers) make the full-screen window themselves, name it in
// XSCREENSAVER_WINDOW or with --window-id, and own input and the system's
// screen saver.  This unit decides from the argument text and that variable
// whether the saver runs in a host's window, and in which.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "startup/dispatch.h"

namespace gribolin {

// The course the program takes, with the host's window when hosted.
struct Launch {
  Mode mode = Mode::Nothing;
  std::uint64_t hostWindow = 0;  // Mode::Hosted: the id of the host's window
  std::string source;            // where that id came from: the option as written, or "XSCREENSAVER_WINDOW"
  std::string error;             // not empty: a bad window id, explained; nothing may start
};

// The host texts first, each compared whole and case-sensitively:
//  - "--window-id ID" and "-window-id ID": hosted in window ID;
//  - "--root" and "-root": hosted in XSCREENSAVER_WINDOW when it is set,
//    otherwise run mode in the saver's own full-screen window.
// Any other text takes the usual dispatch (chooseMode), except that run mode
// becomes hosted mode when XSCREENSAVER_WINDOW is set.  An empty variable
// counts as not set; the variable is not looked at for configure mode or for
// a text that chooses nothing.
Launch chooseLaunch(const std::string& argumentText, const std::optional<std::string>& xscreensaverWindow);

// The usual dispatch alone, for platforms without screen-saver hosts.
Launch plainLaunch(const std::string& argumentText);

// A window id as hosts write it: hexadecimal with "0x" or "0X", or decimal;
// from 1 to 0xFFFFFFFF (X window ids are 32 bits), with no sign or blank.
std::optional<std::uint64_t> parseWindowId(const std::string& text);

}  // namespace gribolin
