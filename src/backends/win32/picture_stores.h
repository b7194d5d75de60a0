// The picture stores Image1(0) to Image1(35): the BITMAP resources of the
// program file, loaded once.
#pragma once

#include <array>

#include "platform/platform.h"
#include "backends/win32/fault_recovery.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

class PictureStores {
 public:
  PictureStores() = default;
  ~PictureStores();
  PictureStores(const PictureStores&) = delete;
  PictureStores& operator=(const PictureStores&) = delete;

  // Loads the pictures from `instance` on first use; a missing one is a
  // failure of the program file.
  void load(HINSTANCE instance, const SystemFailure& fail);
  // Picture `store`'s size in pixels.
  SIZE size(int store) const { return sizes_[store]; }
  // Copies picture `store` to `target` at (0, 0).
  void paint(::HDC target, int store) const;

 private:
  std::array<HBITMAP, kStoreCount> pictures_{};
  std::array<SIZE, kStoreCount> sizes_{};
  ::HDC dc_ = nullptr;
};

}  // namespace gribolin
