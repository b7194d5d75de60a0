// The Wayland drawing surface by itself on a real compositor, with a scene
// whose every pixel is known: a black window, a pixel drawn and then drawn
// again in black, one 40 x 30 red picture moved in steps of a few pixels
// (overlapping and not) and changed to a green one on the way, and a 20 x 20
// blue picture made after it, so above it, that it passes under.  Once all
// is shown it prints "shown X Y BX BY" (where the moved picture ends and
// where the blue one is, in logical pixels) and waits for a line on standard
// input before it ends, so that a screenshot can be taken: only the green
// picture may show and the blue one whole above it, nothing of the old
// places, nothing of the pixel.
//   wayland_surface_check SCALE       (the output's: 1, 2, 1.5, ...)
// The window is 1920 x 1080 divided by SCALE, and told the scale rounded up,
// as Qt tells it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "backends/qt/wayland_window.h"

namespace {

class NoInput final : public gribolin::WaylandInput {
 public:
  void pointerMoved(double, double) override {}
  void buttonPressed(double, double) override {}
  void buttonReleased(double, double) override {}
  void keyPressed() override {}
};

// Flushes until the compositor has taken one more commit.
void show(gribolin::WaylandWindow& surface) {
  const long before = surface.commits();
  for (int i = 0; i < 500 && surface.commits() == before; ++i) {
    surface.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double outputScale = argc > 1 ? std::atof(argv[1]) : 1.0;
  const int scale = static_cast<int>(std::ceil(outputScale));
  const int width = static_cast<int>(std::lround(1920 / outputScale));
  const int height = static_cast<int>(std::lround(1080 / outputScale));
  std::vector<std::uint32_t> drawing(static_cast<std::size_t>(width) * height, 0xff000000u);
  NoInput input;
  gribolin::WaylandWindowDesign design{"surface check", "gribolin", drawing.data(), width, width, height, scale};
  auto surface = gribolin::WaylandWindow::open(design, &input);
  if (surface == nullptr) {
    std::fprintf(stderr, "wayland_surface_check: no Wayland window\n");
    return 1;
  }
  const std::vector<std::uint32_t> red(40 * 30, 0xffff0000u), green(40 * 30, 0xff00ff00u);
  const int redPicture = surface->makePicture(red.data(), 40, 40, 30);
  const int greenPicture = surface->makePicture(green.data(), 40, 40, 30);
  const int holder = surface->addHolder(100, 100, redPicture);
  const std::vector<std::uint32_t> blue(20 * 20, 0xff0000ffu);
  const int blueX = 230, blueY = 180;
  surface->addHolder(blueX, blueY, surface->makePicture(blue.data(), 20, 20, 20));
  show(*surface);
  // A pixel drawn and drawn again in black, each shown.
  drawing[static_cast<std::size_t>(50) * width + 60] = 0xffffffffu;
  surface->show(60, 50, 1, 1);
  show(*surface);
  drawing[static_cast<std::size_t>(50) * width + 60] = 0xff000000u;
  surface->show(60, 50, 1, 1);
  // Steps that overlap the last place, one that does not, and two moves
  // within one frame.
  const int steps[][2] = {{103, 101}, {106, 99}, {200, 160}, {202, 161}, {205, 163}};
  int x = 100, y = 100;
  for (const auto& step : steps) {
    x = step[0];
    y = step[1];
    surface->moveHolder(holder, x, y);
    if (x == 202) continue;
    show(*surface);
  }
  surface->changePicture(holder, greenPicture);
  show(*surface);
  std::printf("shown %d %d %d %d\n", x, y, blueX, blueY);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
