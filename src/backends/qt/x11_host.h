// The host's window in hosted mode, as the X server knows it: whether it
// exists, its size, and the notices of its later size changes.  Kept apart
// so that no X header reaches the rest of the backend.
#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace gribolin {

struct HostWindowSize {
  bool ok = false;
  int width = 0, height = 0;  // pixels
  std::string reason;         // when not ok: why, in words a user can act on
};

// Asks the server for window `id`'s size and asks to be told of its later
// changes and of its end.  Fails when the server knows no such window (the
// id of a pixmap is no window), when the window is input-only, or when the
// program was built without XCB.
HostWindowSize watchHostWindow(xcb_connection_t* connection, std::uint32_t id);

// When `xcbEvent` is a notice that window `id` now has another size, gives it.
bool hostWindowResized(const void* xcbEvent, std::uint32_t id, int* width, int* height);

}  // namespace gribolin
