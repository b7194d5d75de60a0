#include <gtest/gtest.h>

#include <cstdio>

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

// A host that resizes its window changes the screen under a field made for
// the old size: the field is spread over the new one, with no number drawn
// and no call made for it, so the run's trace only differs in the pixels.
TEST_F(Stars, AFieldFollowsTheScreenToANewSizeInProportion) {
  struct Case {
    const char* what;
    int width, height;  // the new screen, pixels (the field was made for 640 x 480)
  };
  const Case cases[] = {
      {"the same size: untouched", 640, 480},
      {"grown both ways", 960, 720},
      {"grown across only", 1280, 480},
      {"shrunk", 320, 200},
  };
  for (const Case& c : cases) {
    SceneState made;
    Scene onOld{platform(), made, nullptr};
    fake().setScreen(640, 480);
    for (int n = 1; n <= 1000; ++n) generateStar(onOld, n);
    state = made;
    fake().setScreen(c.width, c.height);
    lines();
    for (int frame = 0; frame < 200; ++frame) starStage(scene);
    const auto calls = lines();
    EXPECT_EQ(only(calls, {"rnd"}).size(), 200u * 20u) << c.what << ": no number drawn for it";
    EXPECT_EQ(calls.size(), 200u * 40u) << c.what << ": no call made for it";
    const float across = static_cast<float>(c.width) / 640.0f, down = static_cast<float>(c.height) / 480.0f;
    for (int n = 1; n <= 1000; ++n) {
      EXPECT_FLOAT_EQ(state.stars[1][n], 1.0f + (made.stars[1][n] - 1.0f) * across) << c.what << " star " << n;
      EXPECT_FLOAT_EQ(state.stars[2][n], 1.0f + (made.stars[2][n] - 1.0f) * down) << c.what << " star " << n;
    }
    // Plotted pixels cover the new screen: at least one in each outer
    // quarter, none beyond it (a position just past the screen gives its width).
    int right = 0, bottom = 0, outside = 0;
    for (const std::string& line : only(calls, {"pixel"})) {
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "pixel %d %d", &x, &y), 2) << line;
      if (x > c.width * 3 / 4) ++right;
      if (y > c.height * 3 / 4) ++bottom;
      if (x > c.width || y > c.height) ++outside;
    }
    EXPECT_GT(right, 0) << c.what;
    EXPECT_GT(bottom, 0) << c.what;
    EXPECT_EQ(outside, 0) << c.what;
    if (c.width == 640 && c.height == 480) {
      for (int n = 1; n <= 1000; ++n) EXPECT_EQ(state.stars[1][n], made.stars[1][n]) << "bit for bit, star " << n;
    }
  }
}

}  // namespace
}  // namespace gribolin::testing
