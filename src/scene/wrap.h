// Wrap-around: a sprite wholly off the screen comes back at the opposite
// edge, once its landing place is free.
#pragma once

#include "scene/scene.h"

namespace gribolin {

// Fills wrapTarget and returns true when sprite i has left the screen.
bool edgeTest(Scene& scene, int i);

// Moves sprite i to wrapTarget unless a corner of the landing box lies on
// another sprite.  Returns whether it moved.  No yield.
bool landing(Scene& scene, int i);

}  // namespace gribolin
