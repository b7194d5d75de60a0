// How this run of the program was asked to go: the environment settings
// once parsed.  Start-up fills them in; the scene and the end read them.
#pragma once

#include <optional>
#include <string>

namespace gribolin {

struct RunOptions {
  int fps = 60;                     // GRIBOLIN_FPS: 0 runs frames back to back
  std::optional<float> seed;        // GRIBOLIN_SEED: otherwise the time of day
  std::optional<long long> frames;  // GRIBOLIN_FRAMES: end after this many frames
  std::string tracePath;            // GRIBOLIN_TRACE: empty for none
  bool stats = false;               // GRIBOLIN_STATS: one line at exit
  // For the benchmarks only, handed to the backend: the plain approach that
  // the gated yield and the server-kept drawing are measured against.
  bool plainYield = false;    // GRIBOLIN_PLAIN_YIELD: every yield a full pass of the event loop
  bool plainDrawing = false;  // GRIBOLIN_PLAIN_DRAWING: the toolkit paints the window itself
};

}  // namespace gribolin
