/*
 * Runs the animation stage twelve times on scripted random numbers, then checks from the recorded
 * picture calls and the holders' boxes who changed, to which picture, and that places and widths
 * stay.
 */
#include <gtest/gtest.h>

#include "scene/animation.h"
#include "scene_fixture.h"

namespace gribolin::testing {
namespace {

using Animation = SceneTest;

TEST_F(Animation, HoldersTakeTurnsFromOneAndKeepTheirBoxes) {
  const float boxes[6][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
  for (int n = 0; n < 6; ++n) place(n, boxes[n][0], boxes[n][1]);
  std::vector<float> script;
  // Alternating lowest and highest draws reach both ends of a group of six: holder 1 gets 6,
  // holder 2 gets 12 + 5 = 17.
  for (int f = 0; f < 12; ++f) script.push_back(f % 2 == 0 ? 0.0f : kAlmostOne);
  fake().scriptRandom(script);
  for (int f = 0; f < 12; ++f) animationStage(scene);
  const std::vector<std::string> expected = {"picture 1 6",  "picture 2 17", "picture 3 18", "picture 4 29",
                                             "picture 5 30", "picture 0 5",  "picture 1 6",  "picture 2 17",
                                             "picture 3 18", "picture 4 29", "picture 5 30", "picture 0 5"};
  EXPECT_EQ(only(lines(), {"picture"}), expected);
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(fake().holderLeft[n], boxes[n][0]);
    EXPECT_EQ(fake().holderWidth[n], 15.0f * static_cast<float>(FakePlatform::pictureWidth(n)));
  }
}

}  // namespace
}  // namespace gribolin::testing
