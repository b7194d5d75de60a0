// Any value of any setting: either a clear error naming the variable, or a
// setting inside its range; never a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"GRIBOLIN_FPS", "GRIBOLIN_SEED", "GRIBOLIN_FRAMES", "GRIBOLIN_TRACE",
                                      "GRIBOLIN_STATS"};
  const std::string name = names[data[0] % 5];
  const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto result = gribolin::readEnvironment([&](const char* n) -> std::optional<std::string> {
    if (name == n) return value;
    return std::nullopt;
  });
  const gribolin::RunOptions& o = result.options;
  if (!result.error.empty()) {
    if (result.error.rfind("gribolin: " + name + "=", 0) != 0) std::abort();
    return 0;
  }
  if (o.fps < 0 || o.fps > 1000) std::abort();
  if (o.frames && *o.frames < 1) std::abort();
  if (o.seed && !std::isfinite(*o.seed)) std::abort();
  if (name == "GRIBOLIN_TRACE" && !value.empty() && o.tracePath != value) std::abort();
  return 0;
}
