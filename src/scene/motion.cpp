/*
 * Gives the sprites their random start, moves them and makes them bounce off one another.
 * Positions live in the platform's holders and are read afresh, while velocities live in the
 * scene's vel table, in twips a frame. collisionPass may move both sprites of a pair and rewrite
 * both velocities, so the ownMove that follows it already uses the new direction.
 */
#include "scene/motion.h"

#include "scene/numbers.h"

namespace gribolin {

Box boxOf(Platform& p, Obj holder) {
  const float l = p.Left(holder);
  const float t = p.Top(holder);
  return Box{l, l + p.Width(holder), t, t + p.Height(holder)};
}

// Only the corners of a are tested, so the order of the arguments matters: a small b wholly within
// a gives false.
bool cornerInside(const Box& a, const Box& b) {
  const bool leftIn = b.L <= a.L && a.L <= b.R;
  const bool rightIn = b.L <= a.R && a.R <= b.R;
  const bool topIn = b.T <= a.T && a.T <= b.B;
  const bool bottomIn = b.T <= a.B && a.B <= b.B;
  return (leftIn && topIn) || (rightIn && topIn) || (rightIn && bottomIn) || (leftIn && bottomIn);
}

namespace {

// With m from 0 to 49 the result runs from -39 to 59: coin 0 and m 30 give -20, coin 1 and m 30
// give 40.
float drawComponent(Platform& p) {
  const std::int16_t coin = toInt16(Int(p.Rnd() * 2.0f));
  const float m = Fix(p.Rnd() * 50.0f);
  return coin > 0 ? 10.0f + m : 10.0f - m;
}

void stepBack(Scene& scene, int n) {
  Platform& p = scene.platform;
  const Obj h = foto(n);
  p.Move(h, p.Left(h) - 3.0f * scene.state.vel[0][n], p.Top(h) - 3.0f * scene.state.vel[1][n]);
}

}  // namespace

void placeSprite(Scene& scene, int n) {
  Platform& p = scene.platform;
  const Obj h = foto(n);
  const float r1 = p.Rnd();
  const float sw = p.ScreenMetrics().width;
  const float w = p.Width(h);
  const float r2 = p.Rnd();
  const float sh = p.ScreenMetrics().height;
  const float hh = p.Height(h);
  // Left runs from 1 to sw - w: a screen 15360 wide, a sprite 975 wide and r1 = 0.5 give 1 + 7192
  // = 7193.
  p.Move(h, 1.0f + Int(r1 * (sw - w)), 1.0f + Int(r2 * (sh - hh)));
  scene.state.vel[0][n] = drawComponent(p);
  scene.state.vel[1][n] = drawComponent(p);
}

void collisionPass(Scene& scene, int i) {
  Platform& p = scene.platform;
  float(&vel)[3][7] = scene.state.vel;
  // This box stays valid from partner to partner, because sprite i moves only in the back-off
  // below, which reads it again.
  Box bi = boxOf(p, foto(i));
  for (int k = 0; k < kHolderCount; ++k) {
    if (k == i) continue;
    scene.yield();
    Box bk = boxOf(p, foto(k));
    bool meeting = cornerInside(bi, bk);
    scene.yield();
    if (!meeting) continue;

    // Equal velocities move both boxes alike, so they would meet forever:
    // one step back, then the exchange.
    const bool sameVelocity = vel[0][i] == vel[0][k] && vel[1][i] == vel[1][k];
    for (int iteration = 1; meeting; ++iteration) {
      stepBack(scene, i);
      stepBack(scene, k);
      bk = boxOf(p, foto(k));
      bi = boxOf(p, foto(i));
      meeting = cornerInside(bi, bk);
      scene.yield();
      if (sameVelocity || iteration >= kBackOffLimit) break;
    }

    // Each takes the other's old velocity, turned a quarter turn.
    const float oldI0 = vel[0][i], oldI1 = vel[1][i];
    const float oldK0 = vel[0][k], oldK1 = vel[1][k];
    // The old values are copied first because both pairs are overwritten: i at (20, 10) and k at
    // (-5, 30) become i (30, 5) and k (10, -20).
    vel[0][k] = oldI1;
    vel[1][k] = -oldI0;
    vel[0][i] = oldK1;
    vel[1][i] = -oldK0;
  }
}

void ownMove(Scene& scene, int i) {
  Platform& p = scene.platform;
  const Obj h = foto(i);
  p.Move(h, p.Left(h) + scene.state.vel[0][i], p.Top(h) + scene.state.vel[1][i]);
}

}  // namespace gribolin
