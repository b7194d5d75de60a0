// The number rules of the scene: Int rounds down, Fix truncates, and the
// conversions to whole numbers round to nearest with halves to even.
#pragma once

#include <cmath>
#include <cstdint>

namespace gribolin {

inline float Int(float x) { return std::floor(x); }
inline float Fix(float x) { return std::trunc(x); }

// Round to nearest, halves to even, in the default rounding mode.
inline std::int32_t toInt32(float x) { return static_cast<std::int32_t>(std::nearbyint(x)); }
inline std::int16_t toInt16(float x) { return static_cast<std::int16_t>(std::nearbyint(x)); }

}  // namespace gribolin
