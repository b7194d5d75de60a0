// Random-number scripts that put the scene into a chosen state.
#pragma once

#include <vector>

namespace gribolin::testing {

// Two numbers per star, all in the middle of the screen.
inline std::vector<float> starScript() { return std::vector<float>(2000, 0.5f); }

// r1 to r6 of one sprite at rest: a coin of 0 with m = 10 gives 10 - 10 = 0.
inline void appendRestingSprite(std::vector<float>& s, float r1, float r2) {
  s.insert(s.end(), {r1, r2, 0.0f, 0.2f, 0.0f, 0.2f});
}

// The whole set-up: stars, then six resting sprites on a 3 x 2 grid, far
// apart, so that no frame has a meeting or a wrap.
inline std::vector<float> quietSetUp() {
  std::vector<float> s = starScript();
  const float across[3] = {0.0f, 0.45f, 0.9f};
  const float down[2] = {0.0f, 0.9f};
  for (int n = 0; n < 6; ++n) appendRestingSprite(s, across[n % 3], down[n / 3]);
  return s;
}

}  // namespace gribolin::testing
