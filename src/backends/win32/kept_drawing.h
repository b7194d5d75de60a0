// What is drawn on a form, kept in a memory DC so that a repaint shows it again.
#pragma once

#include <string>

#include "backends/win32/windows_api.h"

namespace gribolin {

class KeptDrawing {
 public:
  KeptDrawing() = default;
  ~KeptDrawing();
  KeptDrawing(const KeptDrawing&) = delete;
  KeptDrawing& operator=(const KeptDrawing&) = delete;

  // A drawing of cx by cy pixels, compatible with `windowDc`, all of it
  // `background`; text in `font` (not owned), glyphs only.  False when the
  // system has no memory for it.
  bool make(::HDC windowDc, int cx, int cy, ::COLORREF background, HFONT font);

  // Copies rectangle `r` of the drawing to the same place of `target`.
  void paint(::HDC target, const RECT& r) const;
  // Prints `text` with its top left at pixel (x, y) in `colour`, without
  // background; gives the pixels it may have touched.
  RECT print(int x, int y, const std::string& text, ::COLORREF colour);
  void setPixel(int x, int y, ::COLORREF colour);

  // The height of a printed line in pixels.
  int lineHeight() const { return lineHeight_; }
  ::HDC dc() const { return dc_; }

 private:
  ::HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  int lineHeight_ = 0;
};

}  // namespace gribolin
