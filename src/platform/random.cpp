/*
 * Draws repeatable floats from a 64-bit counter that seed() sets and next() advances.
 */
#include "platform/random.h"

#include <cstring>

namespace gribolin {

void RandomGenerator::seed(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // The upper 32 bits become zero; 1.0f gives 0x3F800000.
  state_ = bits;
}

float RandomGenerator::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeping more than 24 bits could let the float conversion round up to 1.0.
  const auto k = static_cast<std::uint32_t>(z >> 40);
  return static_cast<float>(k) / 16777216.0f;
}

}  // namespace gribolin
