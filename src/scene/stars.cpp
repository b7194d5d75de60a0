#include "scene/stars.h"

#include "platform/palette.h"
#include "scene/numbers.h"

namespace gribolin {

void generateStar(Scene& scene, int n) {
  Platform& p = scene.platform;
  // The screen size is read for each coordinate, after its draw, so a trace
  // shows exactly what each coordinate was made of.
  const float rx = p.Rnd();
  scene.state.stars[1][n] = 1.0f + rx * p.ScreenMetrics().width;
  const float ry = p.Rnd();
  scene.state.stars[2][n] = 1.0f + ry * p.ScreenMetrics().height;
}

COLORREF dammicolore(Scene& scene) {
  const int k = static_cast<int>(Int(scene.platform.Rnd() * 5.0f));
  switch (k) {
    case 0: return PaletteColour(15);
    case 1: return PaletteColour(7);
    case 2: return PaletteColour(14);
    case 3: return PaletteColour(8);
    default: return PaletteColour(0);
  }
}

void starStage(Scene& scene) {
  Platform& p = scene.platform;
  for (int plot = 0; plot < 10; ++plot) {
    // The factor is 999, so star 1000 is never picked.
    const int n = 1 + static_cast<int>(Int(p.Rnd() * 999.0f));
    const HDC hdc = p.hDC(Obj::Form1);
    const ScreenSize m = p.ScreenMetrics();
    const COLORREF colour = dammicolore(scene);
    const float qx = scene.state.stars[1][n] / m.twipsPerPixelX;
    const float qy = scene.state.stars[2][n] / m.twipsPerPixelY;
    p.SetPixelV(hdc, toInt32(qx), toInt32(qy), colour);
  }
}

}  // namespace gribolin
