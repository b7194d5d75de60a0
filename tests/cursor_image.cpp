// For the end-to-end tests: how many pixels of the pointer's current cursor
// image can be seen (alpha above 0), as the X server shows it.  A blank
// cursor gives 0.
//
//   gribolin_test_cursor
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main(int, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  int event = 0, error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) {
    std::fprintf(stderr, "%s: the X server has no XFIXES extension\n", argv[0]);
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fprintf(stderr, "%s: the X server gave no cursor image\n", argv[0]);
    return 1;
  }
  long seen = 0;
  for (int n = 0; n < image->width * image->height; ++n) {
    // 32-bit ARGB in the low bits of each long.
    if (((image->pixels[n] >> 24) & 0xff) != 0) ++seen;
  }
  std::printf("%ld\n", seen);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
