/*
 * Finds sprites that have gone wholly off the screen and brings them back at the opposite edge.
 * edgeTest leaves the landing place in the shared wrapTarget and landing reads it there, so
 * landing must follow an edgeTest that returned true for the same sprite; otherwise the place is
 * left over from an earlier wrap.
 */
#include "scene/wrap.h"

namespace gribolin {

bool edgeTest(Scene& scene, int i) {
  Platform& p = scene.platform;
  const Obj h = foto(i);
  const ScreenSize s = p.ScreenMetrics();
  const float L = p.Left(h), T = p.Top(h), w = p.Width(h), hh = p.Height(h);
  float* target = scene.state.wrapTarget;
  // The first edge crossed wins, so a sprite past a corner wraps across first.
  if (L > s.width) {
    target[0] = 0.0f;
    target[1] = T;
  } else if (L + w < 0.0f) {
    // Flush with the right edge: a screen 15000 wide and a sprite 1000 wide give left 14000.
    target[0] = s.width - w;
    target[1] = T;
  } else if (T > s.height) {
    target[0] = L;
    target[1] = 0.0f;
  } else if (T + hh < 0.0f) {
    target[0] = L;
    target[1] = s.height - hh;
  } else {
    return false;
  }
  return true;
}

bool landing(Scene& scene, int i) {
  Platform& p = scene.platform;
  const Obj h = foto(i);
  const float X = scene.state.wrapTarget[0], Y = scene.state.wrapTarget[1];
  const float w = p.Width(h), hh = p.Height(h);
  for (int l = 0; l < kHolderCount; ++l) {
    if (l == i) continue;
    const Obj o = foto(l);
    const float Ll = p.Left(o), Tl = p.Top(o), wl = p.Width(o), hl = p.Height(o);
    const bool rows = (Y >= Tl && Y <= Tl + hl) || (Y + hh >= Tl && Y + hh <= Tl + hl);
    const bool leftCorner = X >= Ll && X <= Ll + wl && rows;
    const bool hit = leftCorner || (X + w >= Ll && X + w <= Ll + wl && rows);
    // The sprite stays off the screen, so the next frame's edgeTest finds it again and the landing
    // is retried.
    if (hit) return false;
  }
  p.Move(h, X, Y);
  return true;
}

}  // namespace gribolin
