// What the stages of the saver window share: the scene tables, and a yield
// that keeps count.  All of it belongs to the saver window's Load handler and
// lives as long as it runs.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace gribolin {

// The tables keep their natural bounds (stars and msgState count from 1),
// so the formulas read as the saver's authors wrote them; cells that no
// stage uses simply stay 0.
struct SceneState {
  float vel[3][7] = {};        // vel[axis][sprite]: axis 0 across, 1 down
  float stars[3][1001] = {};   // stars[1][n] = x, stars[2][n] = y, n = 1..1000
  float starField[3] = {};     // 1: width, 2: height of the screen the stars cover (twips); 0: not known yet
  float msgState[4] = {};      // 1: x, 2: y, 3: phrase index
  float wrapTarget[3] = {};    // 0: left, 1: top of a wrap's landing place
  std::int16_t frameSlot = 0;  // the holder whose picture changes this frame
};

struct Scene {
  Platform& platform;
  SceneState& state;
  long long* yields = nullptr;  // counts every yield, for the statistics

  void yield() {
    if (yields != nullptr) ++*yields;
    platform.YieldToEvents();
  }
};

}  // namespace gribolin
