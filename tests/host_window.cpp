// A stand-in for a screen-saver host, for the end-to-end tests: a backdrop
// of one known colour over the whole screen, and on it a plain black window
// of a known size and place, whose id is printed on standard output.  It
// then just keeps its windows until it is ended.
//
//   gribolin_test_host WIDTH HEIGHT LEFT TOP BACKDROP
//
// BACKDROP is a colour as X names it, e.g. "#3a5f8a".
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT LEFT TOP BACKDROP\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XColor backdrop, exact;
  if (XAllocNamedColor(display, DefaultColormap(display, screen), argv[5], &backdrop, &exact) == 0) {
    std::fprintf(stderr, "%s: unknown colour %s\n", argv[0], argv[5]);
    return 2;
  }
  // No window manager runs in the tests: the windows stay where they are put.
  const Window back = XCreateSimpleWindow(display, root, 0, 0, DisplayWidth(display, screen),
                                          DisplayHeight(display, screen), 0, 0, backdrop.pixel);
  const Window host = XCreateSimpleWindow(display, root, left, top, width, height, 0, 0, BlackPixel(display, screen));
  XStoreName(display, host, "gribolin test host");
  XMapWindow(display, back);
  XMapWindow(display, host);
  XSync(display, False);
  std::printf("0x%lx\n", host);
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
