/*
 * Loads each store's bitmap and size once, then paints a store by selecting its bitmap into one
 * shared memory DC and copying from there, so load must run before paint.
 */
#include "backends/win32/picture_stores.h"

#include <string>

#include "backends/win32/resources.h"

namespace gribolin {

PictureStores::~PictureStores() {
  for (HBITMAP& b : pictures_) {
    if (b != nullptr) ::DeleteObject(b);
    b = nullptr;
  }
  if (dc_ != nullptr) ::DeleteDC(dc_);
}

void PictureStores::load(HINSTANCE instance, const SystemFailure& fail) {
  if (pictures_[0] != nullptr) return;
  for (int n = 0; n < kStoreCount; ++n) {
    // Store 35 is resource 100 + 35 = 135.
    const auto id = static_cast<WORD>(GRIBOLIN_PICTURE_FIRST + n);
    pictures_[n] =
        static_cast<HBITMAP>(::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (pictures_[n] == nullptr) {
      fail("picture " + std::to_string(n) + " is missing from the program", ::GetLastError());
    }
    BITMAP info{};
    ::GetObjectA(pictures_[n], sizeof info, &info);
    sizes_[n] = SIZE{info.bmWidth, info.bmHeight};
  }
  dc_ = ::CreateCompatibleDC(nullptr);
}

void PictureStores::paint(::HDC target, int store) const {
  // DeleteObject fails on a bitmap still selected into a DC, so the old one goes back after the
  // copy.
  const HGDIOBJ old = ::SelectObject(dc_, pictures_[store]);
  ::BitBlt(target, 0, 0, sizes_[store].cx, sizes_[store].cy, dc_, 0, 0, SRCCOPY);
  ::SelectObject(dc_, old);
}

}  // namespace gribolin
