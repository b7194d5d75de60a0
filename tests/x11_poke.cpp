// What a buggy host or a window manager does to the program's windows, for
// the end-to-end tests:
//
//   gribolin_test_poke pixmap        makes a pixmap, prints its id, keeps it
//   gribolin_test_poke input-only    makes an input-only window, prints its id, keeps it
//   gribolin_test_poke delete ID     asks window ID to close, as a window manager's
//                                    close does (WM_DELETE_WINDOW), and exits
//   gribolin_test_poke iconify ID    iconifies window ID as a window manager does
//                                    (WM_STATE IconicState, then unmapped), and exits
//
// The first two keep what they made until they are ended, since the server
// frees a client's resources when it goes.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void keep(Display* display, unsigned long id) {
  XSync(display, False);
  std::printf("0x%lx\n", id);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool made = argc == 2 && (std::strcmp(argv[1], "pixmap") == 0 || std::strcmp(argv[1], "input-only") == 0);
  const bool asked = argc == 3 && (std::strcmp(argv[1], "delete") == 0 || std::strcmp(argv[1], "iconify") == 0);
  if (!made && !asked) {
    std::fprintf(stderr, "usage: %s pixmap | input-only | delete WINDOW | iconify WINDOW\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  if (std::strcmp(argv[1], "pixmap") == 0) {
    keep(display, XCreatePixmap(display, root, 320, 200, static_cast<unsigned>(DefaultDepth(display, 0))));
  }
  if (std::strcmp(argv[1], "input-only") == 0) {
    XSetWindowAttributes none{};
    const Window window = XCreateWindow(display, root, 10, 10, 320, 200, 0, 0, InputOnly, CopyFromParent, 0, &none);
    XMapWindow(display, window);
    keep(display, window);
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  if (std::strcmp(argv[1], "iconify") == 0) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long iconic[2] = {3, 0};  // IconicState, no icon window
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XUnmapWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
