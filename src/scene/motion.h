// Sprite motion: the random start, the collision pass with its back-off and
// velocity exchange, and the own move.
#pragma once

#include "scene/scene.h"

namespace gribolin {

// Longest back-off we allow.  Differing velocities separate two boxes by at
// least 3 twips an iteration, so real meetings end long before this; it only
// guards against a pair that could never come apart.
inline constexpr int kBackOffLimit = 10000;

// A box in twips: left, right, top, bottom.
struct Box {
  float L, R, T, B;
};
Box boxOf(Platform& p, Obj holder);

// True when a corner of `a` lies inside `b`, borders included.
bool cornerInside(const Box& a, const Box& b);

// Places sprite n wholly on the screen and draws its velocity.  No yield.
void placeSprite(Scene& scene, int n);

// Tests sprite i against the other five, backing off and exchanging
// velocities where they meet.  Yields twice a partner and once a back-off
// iteration.
void collisionPass(Scene& scene, int i);

// Moves sprite i by its velocity.
void ownMove(Scene& scene, int i);

}  // namespace gribolin
