// The saver's random generator, the same on every backend so that one seed
// gives one scene everywhere.
//
// Algorithm: SplitMix64.  Seeding sets the 64-bit state to the bit pattern of
// the seed as a 32-bit float.  Each draw adds 0x9E3779B97F4A7C15 to the state
// and mixes it (xor-shift 30, multiply 0xBF58476D1CE4E5B9, xor-shift 27,
// multiply 0x94D049BB133111EB, xor-shift 31); the top 24 bits k of the result
// give the Single k / 2^24, exactly representable and never 1.0.
#pragma once

#include <cstdint>

namespace gribolin {

class RandomGenerator {
 public:
  void seed(float value);
  float next();

 private:
  std::uint64_t state_ = 0;
};

}  // namespace gribolin
