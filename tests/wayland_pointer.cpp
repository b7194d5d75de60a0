// A pointer for the Wayland tests: a virtual pointer device in the
// compositor's seat (wlroots' virtual-pointer protocol, which sway offers),
// moved and clicked as a user's mouse would be.  Reads commands from
// standard input, one a line, and answers each with "ok" once the
// compositor has taken it:
//   move DX DY      a relative move, in pixels
//   press / release the left button
// The device lives as long as the program, so the seat keeps its pointer
// between commands.
//
// The protocol's interfaces are written here from its documentation:
// zwlr_virtual_pointer_manager_v1 (create_virtual_pointer, destroy) and
// zwlr_virtual_pointer_v1 (motion, motion_absolute, button, axis, frame,
// axis_source, axis_stop, axis_discrete, destroy); neither has events.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const wl_interface* noTypes[8] = {};
// Request signatures, as libwayland reads them: u uint, f fixed, i int,
// o object (? nullable), n new id.
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface pointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr};

const wl_interface* createTypes[2] = {&wl_seat_interface, &pointerInterface};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

enum PointerRequest : std::uint32_t { kMotion = 0, kButton = 2, kFrame = 4, kDestroy = 8 };
constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, "wl_seat") == 0 && g->seat == nullptr) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, managerInterface.name) == 0) {
    g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
  }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

std::uint32_t millis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wayland_pointer: no Wayland display\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &g);
  wl_display_roundtrip(display);
  if (g.manager == nullptr || g.seat == nullptr) {
    std::fprintf(stderr, "wayland_pointer: the compositor offers no virtual pointer\n");
    return 77;
  }
  auto* pointer = wl_proxy_marshal_flags(g.manager, 0, &pointerInterface, 1, 0, g.seat, nullptr);
  wl_display_roundtrip(display);
  std::cout << "ok" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
      double dx = 0, dy = 0;
      words >> dx >> dy;
      wl_proxy_marshal_flags(pointer, kMotion, nullptr, 1, 0, millis(), wl_fixed_from_double(dx),
                             wl_fixed_from_double(dy));
    } else if (verb == "press" || verb == "release") {
      wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, millis(), kLeftButton, verb == "press" ? 1u : 0u);
    } else {
      std::fprintf(stderr, "wayland_pointer: unknown command \"%s\"\n", line.c_str());
      return 2;
    }
    wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
    wl_display_roundtrip(display);
    std::cout << "ok" << std::endl;
  }
  wl_proxy_marshal_flags(pointer, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
