#include "scene/stars.h"

#include "platform/palette.h"
#include "scene/numbers.h"

namespace gribolin {

void generateStar(Scene& scene, int n) {
  Platform& p = scene.platform;
  // The screen size is read for each coordinate, after its draw, so a trace
  // shows exactly what each coordinate was made of.
  const float rx = p.Rnd();
  const float width = p.ScreenMetrics().width;
  scene.state.stars[1][n] = 1.0f + rx * width;
  const float ry = p.Rnd();
  const float height = p.ScreenMetrics().height;
  scene.state.stars[2][n] = 1.0f + ry * height;
  scene.state.starField[1] = width;
  scene.state.starField[2] = height;
}

void fitStarField(SceneState& state, float width, float height) {
  const float oldWidth = state.starField[1], oldHeight = state.starField[2];
  state.starField[1] = width;
  state.starField[2] = height;
  // A field whose screen is not known (placed by hand) is taken as it is.
  if (oldWidth <= 0.0f || oldHeight <= 0.0f || (width == oldWidth && height == oldHeight)) return;
  const float across = width / oldWidth, down = height / oldHeight;
  for (int n = 1; n <= 1000; ++n) {
    // Positions run from 1 to just past the screen's size.
    state.stars[1][n] = 1.0f + (state.stars[1][n] - 1.0f) * across;
    state.stars[2][n] = 1.0f + (state.stars[2][n] - 1.0f) * down;
  }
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
    fitStarField(scene.state, m.width, m.height);
    const COLORREF colour = dammicolore(scene);
    const float qx = scene.state.stars[1][n] / m.twipsPerPixelX;
    const float qy = scene.state.stars[2][n] / m.twipsPerPixelY;
    p.SetPixelV(hdc, toInt32(qx), toInt32(qy), colour);
  }
}

}  // namespace gribolin
