// A scene on the fake platform with its six holders loaded at their design
// places, ready for one stage to be run and its calls read back.
#pragma once

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "scene/saver_window.h"
#include "scene/scene.h"

namespace gribolin::testing {

// The largest Single below 1: the generator's highest value.
inline constexpr float kAlmostOne = 0.99999994f;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    fake().Load(form1Design());
    lines();  // drop the load line
  }

  FakePlatform& fake() { return recorded.fake; }
  Platform& platform() { return recorded.platform(); }
  // The calls made since the last time this was asked.
  std::vector<std::string> lines() {
    auto all = recorded.lines();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  void place(int n, float left, float top) {
    fake().holderLeft[n] = left;
    fake().holderTop[n] = top;
  }
  void velocity(int n, float across, float down) {
    state.vel[0][n] = across;
    state.vel[1][n] = down;
  }
  // Spreads all six holders far apart and at rest.
  void spreadOut() {
    for (int n = 0; n < 6; ++n) {
      place(n, 100.0f + 1500.0f * static_cast<float>(n % 3), 100.0f + 3000.0f * static_cast<float>(n / 3));
      velocity(n, 0, 0);
    }
  }

  Recorded recorded;
  SceneState state;
  Scene scene{recorded.platform(), state, nullptr};

 private:
  size_t seen_ = 0;
};

}  // namespace gribolin::testing
