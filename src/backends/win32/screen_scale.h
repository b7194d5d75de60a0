// Pixels and twips on this screen.
#pragma once

#include <cmath>

namespace gribolin {

// The screen's twips a pixel across and down, from its logical DPI.
struct ScreenScale {
  float twipsPerPixelX = 15.0f;
  float twipsPerPixelY = 15.0f;
  int dpiY = 96;

  // Twips to the nearest pixel, halves to even.
  int pixelsX(float twips) const { return static_cast<int>(std::nearbyint(twips / twipsPerPixelX)); }
  int pixelsY(float twips) const { return static_cast<int>(std::nearbyint(twips / twipsPerPixelY)); }
  float twipsX(int pixels) const { return static_cast<float>(pixels) * twipsPerPixelX; }
  float twipsY(int pixels) const { return static_cast<float>(pixels) * twipsPerPixelY; }
};

// The primary screen's scale, read once at start: the saver does not follow a
// change of the display's DPI while it runs.
ScreenScale readScreenScale();

}  // namespace gribolin
