/*
 * Draws text and pixels into a bitmap selected in a memory DC, from which paint() copies the part
 * a window needs again. make() must succeed before anything is drawn or painted.
 */
#include "backends/win32/kept_drawing.h"

#include <algorithm>

namespace gribolin {

KeptDrawing::~KeptDrawing() {
  if (dc_ != nullptr) {
    // GDI does not delete a bitmap that is still selected in a DC, so the old objects go back in
    // first.
    if (oldFont_ != nullptr) ::SelectObject(dc_, oldFont_);
    if (oldBitmap_ != nullptr) ::SelectObject(dc_, oldBitmap_);
    ::DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

bool KeptDrawing::make(::HDC windowDc, int cx, int cy, ::COLORREF background, HFONT font) {
  dc_ = ::CreateCompatibleDC(windowDc);
  bitmap_ = ::CreateCompatibleBitmap(windowDc, cx, cy);
  // Whichever of the two was made stays in its member, and the destructor frees it.
  if (dc_ == nullptr || bitmap_ == nullptr) return false;
  oldBitmap_ = ::SelectObject(dc_, bitmap_);
  if (background == RGB(0, 0, 0)) {
    ::PatBlt(dc_, 0, 0, cx, cy, BLACKNESS);
  } else {
    const HBRUSH brush = ::CreateSolidBrush(background);
    const RECT all{0, 0, cx, cy};
    ::FillRect(dc_, &all, brush);
    ::DeleteObject(brush);
  }
  // Selected before the metrics are read, since the line height comes from the DC's current font.
  if (font != nullptr) oldFont_ = ::SelectObject(dc_, font);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc_, &tm);
  lineHeight_ = tm.tmHeight + tm.tmExternalLeading;
  // Text draws its glyphs only, over whatever is there.
  ::SetBkMode(dc_, TRANSPARENT);
  return true;
}

void KeptDrawing::paint(::HDC target, const RECT& r) const {
  ::BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_, r.left, r.top, SRCCOPY);
}

RECT KeptDrawing::print(int x, int y, const std::string& text, ::COLORREF colour) {
  const int length = static_cast<int>(text.size());
  ::SetTextColor(dc_, colour);
  ::TextOutA(dc_, x, y, text.data(), length);
  // Example: at (10, 20), an extent of 50 by 13 with line height 16 gives the rectangle 8, 20, 62,
  // 36.
  SIZE extent{};
  ::GetTextExtentPoint32A(dc_, text.data(), length, &extent);
  // A glyph may reach a pixel or two past its advance: those show too.
  return RECT{x - 2, y, x + extent.cx + 2, y + std::max<LONG>(extent.cy, lineHeight_)};
}

void KeptDrawing::setPixel(int x, int y, ::COLORREF colour) { ::SetPixelV(dc_, x, y, colour); }

}  // namespace gribolin
