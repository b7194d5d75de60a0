// The flashing phrase: replaced once a second, recoloured every other frame.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene.h"

namespace gribolin {

inline constexpr int kPhraseCount = 11;
extern const char* const phrases[kPhraseCount];

// Takes a pending tick (clearing it) or flashes the current phrase.  Does
// not yield.
void messageStage(Scene& scene, std::int16_t& tickPending);

}  // namespace gribolin
