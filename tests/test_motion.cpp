/*
 * Checks how sprites are placed, moved and parted, using a fake platform with scripted random
 * numbers. The tests set holder positions and velocities, run one motion call on the scene, then
 * read the result from two places: the fake's holder coordinates and state.vel, indexed by axis
 * first and sprite second. The fake's yield count shows how many back-off iterations a pass made.
 * Distances are in twips.
 */
#include <gtest/gtest.h>

#include "scene/motion.h"
#include "scene_fixture.h"

namespace gribolin::testing {
namespace {

using Motion = SceneTest;

// Each coordinate is 1 plus the whole part of random times free space. Across, 9600 - 975 leaves
// 8625, so 0.5 gives 4312.5, cut to 4312, plus 1. A number just under 1 gives 8624 + 1, which puts
// the right edge exactly at 9600.
TEST_F(Motion, PlacementKeepsTheSpriteWhollyOnTheScreen) {
  // 640 x 480 pixels at 15 twips: 9600 x 7200 twips; foto(0) is 975 x 1815.
  struct Case {
    float r1, r2, left, top;
  };
  const Case cases[] = {{0.0f, 0.0f, 1.0f, 1.0f},
                        {kAlmostOne, kAlmostOne, 9600.0f - 975.0f, 7200.0f - 1815.0f},
                        {0.5f, 0.25f, 1.0f + 4312.0f, 1.0f + 1346.0f}};
  for (const auto& c : cases) {
    // placeSprite takes left and top first, then a coin and a size for each axis's velocity; the
    // four zeros feed the velocities, which this test ignores.
    fake().scriptRandom({c.r1, c.r2, 0, 0, 0, 0});
    placeSprite(scene, 0);
    EXPECT_EQ(fake().holderLeft[0], c.left) << c.r1;
    EXPECT_EQ(fake().holderTop[0], c.top) << c.r2;
  }
}

// A coin below 0.5 subtracts and one from 0.5 up adds. The size is the whole part of 50 times m,
// so just under 1 gives 49 and the extremes are 10 - 49 = -39 and 10 + 49 = 59.
TEST_F(Motion, VelocitiesAreTenPlusOrMinusAWholeNumberBelowFifty) {
  struct Case {
    float coin, m, expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 10.0f}, {0.0f, kAlmostOne, -39.0f}, {0.4999999f, 0.5f, -15.0f},
      {0.5f, 0.0f, 10.0f}, {0.5f, kAlmostOne, 59.0f},  {kAlmostOne, 0.02f, 11.0f},
  };
  for (const auto& c : cases) {
    // The same pair drives both axes, to show each reads its own two numbers.
    fake().scriptRandom({0.5f, 0.5f, c.coin, c.m, c.coin, c.m});
    placeSprite(scene, 3);
    EXPECT_EQ(state.vel[0][3], c.expected) << c.coin << " " << c.m;
    EXPECT_EQ(state.vel[1][3], c.expected) << c.coin << " " << c.m;
  }
}

TEST(CornerTest, CornersOfTheFirstBoxInsideTheSecondBordersIncluded) {
  struct Case {
    const char* what;
    // Sides are listed left, right, top, bottom.
    Box a, b;
    bool meets;
  };
  const Box k{1000, 2000, 1000, 2000};
  const Case cases[] = {
      {"top-left corner inside", {1500, 2500, 1500, 2500}, k, true},
      {"top-right corner inside", {500, 1500, 1500, 2500}, k, true},
      {"bottom-right corner inside", {500, 1500, 500, 1500}, k, true},
      {"bottom-left corner inside", {1500, 2500, 500, 1500}, k, true},
      {"right edge on the partner's left edge", {0, 1000, 1200, 1800}, k, true},
      {"bottom-left corner on the partner's top-right corner", {2000, 3000, 0, 1000}, k, true},
      {"one twip apart", {0, 999, 1200, 1800}, k, false},
      {"partner wholly inside: no corner of a inside b", {0, 3000, 0, 3000}, k, false},
      {"the same partner seen from inside", k, {0, 3000, 0, 3000}, true},
      {"crossing bands never meet", {500, 2500, 1400, 1600}, {1400, 1600, 500, 2500}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cornerInside(c.a, c.b), c.meets) << c.what;
}

TEST_F(Motion, BackOffStepsBothAlongTheirVelocitiesThenExchangesTheOldOnes) {
  spreadOut();
  // foto(0) is 975 wide: its right edge at 1975 lies 75 twips into foto(1).
  place(0, 1000, 300);
  place(1, 1900, 300);
  velocity(0, 10, 4);
  velocity(1, -10, 4);
  // The 75 twips of overlap shrink to 15 after one iteration, and the second leaves a gap of 45.
  collisionPass(scene, 0);
  // Relative step 3 x 20 = 60 twips across: two iterations part them.
  EXPECT_EQ(fake().holderLeft[0], 1000.0f - 2 * 30.0f);
  EXPECT_EQ(fake().holderTop[0], 300.0f - 2 * 12.0f);
  EXPECT_EQ(fake().holderLeft[1], 1900.0f + 2 * 30.0f);
  EXPECT_EQ(fake().holderTop[1], 300.0f - 2 * 12.0f);
  // Each takes the other's old velocity turned a quarter turn.
  EXPECT_EQ(state.vel[0][1], 4.0f);
  // The turn maps (x, y) to (y, -x): foto(0)'s old (10, 4) becomes (4, -10) here.
  EXPECT_EQ(state.vel[1][1], -10.0f);
  EXPECT_EQ(state.vel[0][0], 4.0f);
  EXPECT_EQ(state.vel[1][0], 10.0f);
  EXPECT_EQ(fake().yields, 5 * 2 + 2) << "two yields a partner and one an iteration";
}

TEST_F(Motion, ARestingSpriteMetByAMovingOneTakesItsVelocity) {
  spreadOut();
  place(0, 1000, 300);
  place(1, 1950, 300);
  velocity(0, 10, 0);
  velocity(1, 0, 0);
  collisionPass(scene, 0);
  // The right edge goes from 1975 to 1945, clear of 1950 after one iteration.
  EXPECT_EQ(fake().holderLeft[0], 970.0f) << "only the moving one steps back";
  EXPECT_EQ(fake().holderLeft[1], 1950.0f);
  EXPECT_EQ(state.vel[0][1], 0.0f);
  EXPECT_EQ(state.vel[1][1], -10.0f);
  EXPECT_EQ(state.vel[0][0], 0.0f);
  EXPECT_EQ(state.vel[1][0], 0.0f) << "and the other is left at rest";
}

TEST_F(Motion, APartnerWhollyInsideIsFoundOnlyInItsOwnPass) {
  spreadOut();
  // foto(4) spans 3000..4095 x 3000..4500; foto(1), shrunk to 500 x 500,
  // lies wholly inside it.
  place(4, 3000, 3000);
  place(1, 3100, 3100);
  fake().holderWidth[1] = 500;
  fake().holderHeight[1] = 500;
  velocity(1, 5, 0);
  velocity(4, -5, 0);
  collisionPass(scene, 4);
  EXPECT_EQ(fake().yields, 10) << "no corner of foto(4) lies inside foto(1): no back-off";
  EXPECT_EQ(state.vel[0][4], -5.0f);
  collisionPass(scene, 1);
  // Yields add up over both passes: 10 from the first and 10 for this one's partners, so anything
  // above 20 is back-off.
  EXPECT_GT(fake().yields, 20) << "foto(1)'s corners lie inside foto(4): it backs off";
  EXPECT_EQ(state.vel[1][4], -5.0f) << "and the two exchange";
}

// With equal velocities the gap between the two stays the same, so further iterations could not
// part them.
TEST_F(Motion, EqualVelocitiesStopAfterOneIterationAndStillExchange) {
  spreadOut();
  place(2, 5000, 5000);
  place(3, 4900, 4900);
  velocity(2, 7, -3);
  velocity(3, 7, -3);
  collisionPass(scene, 2);
  EXPECT_EQ(fake().yields, 5 * 2 + 1);
  EXPECT_EQ(fake().holderLeft[2], 5000.0f - 21.0f);
  EXPECT_EQ(state.vel[0][2], -3.0f);
  EXPECT_EQ(state.vel[1][2], -7.0f);
  EXPECT_EQ(state.vel[0][3], -3.0f);
  EXPECT_EQ(state.vel[1][3], -7.0f);
}

TEST_F(Motion, EveryBackOffIsBounded) {
  spreadOut();
  // So far out that a step of 30 twips no longer changes a Single: the boxes
  // can never part although the velocities differ.
  place(0, 1.0e9f, 1.0e9f);
  // Near 1.0e9 neighbouring Singles lie 64 apart, so steps of 15 and 30 both round back to the
  // same place.
  place(1, 1.0e9f, 1.0e9f);
  velocity(0, 5, 0);
  velocity(1, 10, 0);
  collisionPass(scene, 0);
  EXPECT_EQ(fake().yields, 5 * 2 + kBackOffLimit);
  EXPECT_EQ(state.vel[1][1], -5.0f) << "the exchange follows the bounded back-off";
}

TEST_F(Motion, OwnMoveAddsTheVelocityWithoutLookingAtTheEdges) {
  place(5, 9590, -10);
  velocity(5, 59, -39);
  ownMove(scene, 5);
  EXPECT_EQ(lines(), std::vector<std::string>{"move foto5 9649 -49"});
}

}  // namespace
}  // namespace gribolin::testing
