// The environment settings, read once at start.  A bad value is reported
// and nothing starts.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace gribolin {

struct RunOptions {
  int fps = 60;                    // GRIBOLIN_FPS: 0 runs frames back to back
  std::optional<float> seed;       // GRIBOLIN_SEED: otherwise the time of day
  std::optional<long long> frames; // GRIBOLIN_FRAMES: end after this many frames
  std::string tracePath;           // GRIBOLIN_TRACE: empty for none
  bool stats = false;              // GRIBOLIN_STATS: one line at exit
};

struct EnvironmentResult {
  RunOptions options;
  std::string error;  // empty when every setting is valid
};

// `lookup` returns the variable's value, or nullopt when it is not set.  An
// empty value counts as not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentResult readEnvironment(const EnvironmentLookup& lookup);

// The process environment, through getenv.
EnvironmentLookup processEnvironment();

}  // namespace gribolin
