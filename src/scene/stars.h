// The twinkling starfield: 1000 fixed positions, ten replotted each frame.
#pragma once

#include "scene/scene.h"

namespace gribolin {

// Star n (1 to 1000) gets its place; the caller yields after each star.
void generateStar(Scene& scene, int n);

// One random colour of the stars: white, light grey, yellow, dark grey or black.
COLORREF dammicolore(Scene& scene);

// Plots ten randomly chosen stars.  Does not yield.
void starStage(Scene& scene);

}  // namespace gribolin
