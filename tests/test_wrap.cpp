/*
 * Checks the two steps that bring a sprite back at the opposite side once it has left the screen.
 * edgeTest decides whether it is wholly outside and puts the destination in state.wrapTarget;
 * landing then moves it there, or leaves it where it is if another sprite is in the way. Each
 * landing here therefore follows an edgeTest that returned true for the same sprite.
 */
#include <gtest/gtest.h>

#include "scene/wrap.h"
#include "scene_fixture.h"

namespace gribolin::testing {
namespace {

using Wrap = SceneTest;

// 9600 x 7200 twips; foto(0) is 975 x 1815.
TEST_F(Wrap, EdgeTestsAreStrictAndTakenInOrder) {
  struct Case {
    const char* what;
    float left, top;
    bool wanted;
    float toLeft, toTop;
  };
  // At left -975 the right edge is at 0 and still counts as on the screen; at -976 the sprite goes
  // to 9600 - 975 = 8625. Across is tested first, and only that coordinate changes, so a sprite
  // past a corner keeps its outside top.
  const Case cases[] = {
      {"on the screen", 100, 100, false, 0, 0},
      {"left exactly on the right edge", 9600, 100, false, 0, 0},
      {"past the right edge", 9601, 100, true, 0, 100},
      {"right edge exactly on the left edge", -975, 100, false, 0, 0},
      {"past the left edge", -976, 100, true, 9600 - 975, 100},
      {"top exactly on the bottom edge", 100, 7200, false, 0, 0},
      {"past the bottom edge", 100, 7201, true, 100, 0},
      {"bottom exactly on the top edge", 100, -1815, false, 0, 0},
      {"past the top edge", 100, -1816, true, 100, 7200 - 1815},
      {"past right and bottom: across first", 9601, 7201, true, 0, 7201},
      {"past left and top: across first", -976, -1816, true, 8625, -1816},
  };
  for (const auto& c : cases) {
    place(0, c.left, c.top);
    // No row expects -1, so a target left over from the row before cannot pass.
    state.wrapTarget[0] = state.wrapTarget[1] = -1;
    EXPECT_EQ(edgeTest(scene, 0), c.wanted) << c.what;
    if (c.wanted) {
      EXPECT_EQ(state.wrapTarget[0], c.toLeft) << c.what;
      EXPECT_EQ(state.wrapTarget[1], c.toTop) << c.what;
    }
  }
}

TEST_F(Wrap, LandingIsBlockedOnlyByAnotherSpritesBoxHoldingADestinationCorner) {
  // foto(2) lands at (0, 100), box 0..1050 x 100..1960.
  struct Case {
    const char* what;
    float left, top, width, height;
    bool blocked;
  };
  // Touching counts as holding: a box from -1095 with width 1095 ends at 0 and blocks, since 500
  // to 2000 spans the corner at 1960. A box that overlaps without holding a corner does not block.
  const Case cases[] = {
      {"far away", 5000, 5000, 1095, 1500, false},
      {"holding the top-left corner", -500, 0, 1095, 1500, true},
      {"its right edge on the destination's left edge", -1095, 500, 1095, 1500, true},
      {"its top on the destination's bottom, across the right corner", 1000, 1960, 1095, 1500, true},
      {"wholly inside the destination", 100, 300, 400, 400, false},
      {"a tall band across the destination", 400, -1000, 100, 5000, false},
      {"a wide band across the destination", -1000, 800, 5000, 100, false},
  };
  for (const auto& c : cases) {
    spreadOut();
    // Everyone else well away from the landing place.
    for (int n : {0, 1, 3, 5}) place(n, 4000.0f + 1200.0f * static_cast<float>(n), 4000);
    place(2, 9700, 100);  // off the right edge
    place(4, c.left, c.top);
    fake().holderWidth[4] = c.width;
    fake().holderHeight[4] = c.height;
    ASSERT_TRUE(edgeTest(scene, 2));
    EXPECT_EQ(landing(scene, 2), !c.blocked) << c.what;
    // A blocked sprite stays at 9700; a free one is moved to the left edge.
    EXPECT_EQ(fake().holderLeft[2], c.blocked ? 9700.0f : 0.0f) << c.what;
  }
}

TEST_F(Wrap, TheSpriteItselfNeverBlocksItsLanding) {
  spreadOut();
  place(0, 9601, 100);
  ASSERT_TRUE(edgeTest(scene, 0));
  // Every other sprite is somewhere else; its own old box is never looked at.
  for (int n = 1; n < 6; ++n) place(n, 5000, 5000);
  EXPECT_TRUE(landing(scene, 0));
  EXPECT_EQ(fake().holderLeft[0], 0.0f);
}

}  // namespace
}  // namespace gribolin::testing
