#include <gtest/gtest.h>

#include "platform/palette.h"
#include "scene/stars.h"
#include "scene_fixture.h"

namespace gribolin::testing {
namespace {

using Stars = SceneTest;

TEST_F(Stars, PositionsSpanOneToJustPastTheScreen) {
  fake().scriptRandom({0.0f, 0.0f, kAlmostOne, kAlmostOne, 0.5f, 0.25f});
  for (int n = 1; n <= 3; ++n) generateStar(scene, n);
  EXPECT_EQ(state.stars[1][1], 1.0f);
  EXPECT_EQ(state.stars[2][1], 1.0f);
  EXPECT_EQ(state.stars[1][2], 1.0f + kAlmostOne * 9600.0f);
  EXPECT_LT(state.stars[1][2], 9601.0f);
  EXPECT_EQ(state.stars[2][2], 1.0f + kAlmostOne * 7200.0f);
  EXPECT_EQ(state.stars[1][3], 4801.0f);
  EXPECT_EQ(state.stars[2][3], 1801.0f);
  EXPECT_EQ(only(lines(), {"rnd", "metrics"}).size(), 12u) << "the screen is read for each coordinate";
}

TEST_F(Stars, DammicoloreGivesFiveColoursOneOfThemBlack) {
  struct Case {
    float r;
    int index;
  };
  const Case cases[] = {{0.0f, 15}, {0.19999999f, 15}, {0.2f, 7}, {0.4f, 14}, {0.6f, 8}, {0.8f, 0}, {kAlmostOne, 0}};
  for (const auto& c : cases) {
    fake().scriptRandom({c.r});
    EXPECT_EQ(dammicolore(scene), PaletteColour(c.index)) << c.r;
  }
}

TEST_F(Stars, TenPlotsPickStarsOneTo999AndRoundHalvesToEven) {
  state.stars[1][1] = 127.5f;  // 8.5 pixels: to 8
  state.stars[2][1] = 112.5f;  // 7.5 pixels: to 8
  state.stars[1][999] = 1.0f;  // a fifteenth of a pixel: column 0
  state.stars[2][999] = 9614.0f;
  state.stars[1][1000] = 5000;  // never picked
  std::vector<float> script;
  for (int i = 0; i < 5; ++i) script.insert(script.end(), {0.0f, 0.0f, kAlmostOne, 0.8f});
  fake().scriptRandom(script);
  starStage(scene);
  const auto pixels = only(lines(), {"pixel"});
  ASSERT_EQ(pixels.size(), 10u);
  for (int i = 0; i < 10; i += 2) {
    EXPECT_EQ(pixels[i], "pixel 8 8 15");
    EXPECT_EQ(pixels[i + 1], "pixel 0 641 0") << "star 999, the highest pick, in black";
  }
  EXPECT_EQ(fake().yields, 0) << "the star stage does not yield";
}

}  // namespace
}  // namespace gribolin::testing
