#include "platform/palette.h"

namespace gribolin {
namespace {

constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// Index order and values of the text-mode palette: dark colours at 0xAA,
// bright ones adding 0x55, and brown's green halved as the hardware did.
constexpr COLORREF kPalette[16] = {
    rgb(0x00, 0x00, 0x00), rgb(0x00, 0x00, 0xAA), rgb(0x00, 0xAA, 0x00), rgb(0x00, 0xAA, 0xAA),
    rgb(0xAA, 0x00, 0x00), rgb(0xAA, 0x00, 0xAA), rgb(0xAA, 0x55, 0x00), rgb(0xAA, 0xAA, 0xAA),
    rgb(0x55, 0x55, 0x55), rgb(0x55, 0x55, 0xFF), rgb(0x55, 0xFF, 0x55), rgb(0x55, 0xFF, 0xFF),
    rgb(0xFF, 0x55, 0x55), rgb(0xFF, 0x55, 0xFF), rgb(0xFF, 0xFF, 0x55), rgb(0xFF, 0xFF, 0xFF),
};

}  // namespace

COLORREF PaletteColour(int index) { return (index >= 0 && index < 16) ? kPalette[index] : kPalette[0]; }

int paletteIndexOf(COLORREF colour) {
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i] == colour) return i;
  }
  return -1;
}

}  // namespace gribolin
