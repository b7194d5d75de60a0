// The 16 colours of the IBM PC text modes, the only colours the scene uses.
#pragma once

#include "platform/platform.h"

namespace gribolin {

// Colour of palette index 0 to 15; any other index gives black.
COLORREF PaletteColour(int index);

// The palette index of a colour made by PaletteColour, or -1 for any other.
int paletteIndexOf(COLORREF colour);

constexpr std::uint8_t redOf(COLORREF c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t greenOf(COLORREF c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t blueOf(COLORREF c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

}  // namespace gribolin
