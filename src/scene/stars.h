// The twinkling starfield: 1000 fixed positions, ten replotted each frame.
#pragma once

#include "scene/scene.h"

namespace gribolin {

// Star n (1 to 1000) gets its place; the caller yields after each star.
void generateStar(Scene& scene, int n);

// One random colour of the stars: white, light grey, yellow, dark grey or black.
COLORREF dammicolore(Scene& scene);

// Plots ten randomly chosen stars.  Does not yield.  When the screen has
// another size than the one the stars cover (a host resized its window),
// the field is first spread over the new size, as fitStarField does.
void starStage(Scene& scene);

// Makes the field cover a screen of `width` x `height` twips: each star
// keeps its place in proportion, so a grown screen has no empty band and a
// shrunk one loses no star.  Nothing is drawn and no number is drawn.
void fitStarField(SceneState& state, float width, float height);

}  // namespace gribolin
