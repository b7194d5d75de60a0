/*
 * Derives twips a pixel from the screen's logical DPI, at 1440 twips an inch: 96 DPI gives 15, 144
 * DPI gives 10.
 */
#include "backends/win32/screen_scale.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

ScreenScale readScreenScale() {
  const ::HDC screen = ::GetDC(nullptr);
  const int dpiX = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int dpiY = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  ScreenScale scale;
  // A reported DPI of 0 would divide by zero, so 96 replaces it.
  scale.twipsPerPixelX = static_cast<float>(1440.0 / (dpiX > 0 ? dpiX : 96));
  scale.twipsPerPixelY = static_cast<float>(1440.0 / (dpiY > 0 ? dpiY : 96));
  scale.dpiY = dpiY > 0 ? dpiY : 96;
  return scale;
}

}  // namespace gribolin
