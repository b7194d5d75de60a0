// The frame animation: one holder a frame, in turn, shows a random picture
// of its own character.
#pragma once

#include "scene/scene.h"

namespace gribolin {

// Advances frameSlot and gives that holder one of its six pictures.  Does
// not yield.
void animationStage(Scene& scene);

}  // namespace gribolin
