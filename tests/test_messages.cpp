/*
 * Checks the phrase table and the stage that draws the saver's message. Without a tick the stage
 * redraws the current phrase in a fresh random colour; with one it erases the old message and
 * picks a new place, colour and phrase. Position and phrase index stay in msgState between calls,
 * and scripted random numbers make the recorded lines exact.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "scene/messages.h"
#include "scene_fixture.h"

namespace gribolin::testing {
namespace {

using Messages = SceneTest;

TEST(Phrases, ElevenOneLinePlainAsciiExclamationsOfTheirLengths) {
  // Pins each phrase by length, so an altered character count shows: "Mamma mia, dai!!" is 16.
  const size_t lengths[kPhraseCount] = {16, 31, 47, 6, 21, 10, 31, 29, 29, 31, 30};
  for (int i = 0; i < kPhraseCount; ++i) {
    EXPECT_EQ(std::strlen(phrases[i]), lengths[i]) << i;
    for (const char* c = phrases[i]; *c != '\0'; ++c) {
      EXPECT_TRUE(*c >= 0x20 && *c < 0x7F) << "phrase " << i << " has a character outside printable ASCII";
    }
  }
}

TEST_F(Messages, PhraseZeroFlashesInTheCornerUntilTheFirstTick) {
  std::int16_t tick = 0;
  // One draw is used per frame, for the colour. The results fit int(r * 14) + 1: 0 gives 1, 0.5
  // gives 8 and the largest value gives 14, so black, colour 0, does not come up.
  fake().scriptRandom({0.0f, kAlmostOne, 0.5f});
  for (int frame = 0; frame < 3; ++frame) messageStage(scene, tick);
  const std::vector<std::string> expected = {"rnd 0",          "color 1",  "print 0 0 Mamma mia, dai!!",
                                             "rnd 0.99999994", "color 14", "print 0 0 Mamma mia, dai!!",
                                             "rnd 0.5",        "color 8",  "print 0 0 Mamma mia, dai!!"};
  EXPECT_EQ(lines(), expected);
}

TEST_F(Messages, ATickErasesInBlackThenDrawsXYColourPhraseInThatOrder) {
  struct Case {
    float rx, ry, rc, rp;
    const char* place;
    int colour;
    int phrase;
  };
  // Place and phrase follow the same pattern: 0.5 of 9600 gives 4801, and 0.35 of ten phrases
  // gives 4. The phrase runs from 1 to 10, so a tick does not choose phrase 0.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, "1 1", 1, 1},
      {kAlmostOne, kAlmostOne, kAlmostOne, kAlmostOne, "9600 7200", 14, 10},
      {0.5f, 0.5f, 0.5f, 0.35f, "4801 3601", 8, 4},
  };
  for (const auto& c : cases) {
    // Stands for a message already on screen. The erase must print this old place and phrase
    // before the new values overwrite them.
    state.msgState[1] = 300;
    state.msgState[2] = 400;
    state.msgState[3] = 5;
    std::int16_t tick = -1;
    fake().scriptRandom({c.rx, c.ry, c.rc, c.rp});
    messageStage(scene, tick);
    // The stage resets the tick itself, so one tick moves the message once.
    EXPECT_EQ(tick, 0);
    const auto got = only(lines(), {"color", "print", "rnd"});
    const std::vector<std::string> expected = {
        "color 0",
        "print 300 400 Che bello!",
        "rnd " + std::string(c.rx == 0      ? "0"
                             : c.rx == 0.5f ? "0.5"
                                            : "0.99999994"),
        "rnd " + std::string(c.ry == 0      ? "0"
                             : c.ry == 0.5f ? "0.5"
                                            : "0.99999994"),
        "rnd " + std::string(c.rc == 0      ? "0"
                             : c.rc == 0.5f ? "0.5"
                                            : "0.99999994"),
        "color " + std::to_string(c.colour),
        "rnd " + std::string(c.rp == 0       ? "0"
                             : c.rp == 0.35f ? "0.349999994"
                                             : "0.99999994"),
        std::string("print ") + c.place + " " + phrases[c.phrase],
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(state.msgState[3], static_cast<float>(c.phrase));
  }
}

// The state still holds zeros, so the erase prints phrase 0 at 0 0 although it was never drawn in
// a colour.
TEST_F(Messages, AFirstFrameTickErasesPhraseZeroUnseen) {
  std::int16_t tick = -1;
  fake().scriptRandom({0.1f, 0.1f, 0.1f, 0.1f});
  messageStage(scene, tick);
  const auto prints = only(lines(), {"print"});
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0], "print 0 0 Mamma mia, dai!!");
  EXPECT_EQ(fake().yields, 0) << "the message stage does not yield";
}

}  // namespace
}  // namespace gribolin::testing
