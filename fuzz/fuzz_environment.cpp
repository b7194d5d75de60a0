// Any value of any setting: either a clear error naming the variable, short
// and printable whatever the value, or a setting inside its range; never a
// crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"GRIBOLIN_FPS",          "GRIBOLIN_SEED",  "GRIBOLIN_FRAMES",
                                      "GRIBOLIN_TRACE",        "GRIBOLIN_STATS", "GRIBOLIN_PLAIN_YIELD",
                                      "GRIBOLIN_PLAIN_DRAWING"};
  const std::string name = names[data[0] % (sizeof names / sizeof names[0])];
  const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto result = gribolin::readEnvironment([&](const char* n) -> std::optional<std::string> {
    if (name == n) return value;
    return std::nullopt;
  });
  const gribolin::RunOptions& o = result.options;
  if (!result.error.empty()) {
    if (result.error.rfind("gribolin: " + name + "=", 0) != 0) std::abort();
    // 80 characters quoted, each at most 4 bytes as written, around a
    // sentence of its own.
    if (result.error.size() > 600) std::abort();
    for (char c : result.error) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) std::abort();
    }
    return 0;
  }
  if (o.fps < 0 || o.fps > 1000) std::abort();
  if (o.frames && *o.frames < 1) std::abort();
  if (o.seed && !std::isfinite(*o.seed)) std::abort();
  if (name == "GRIBOLIN_TRACE" && !value.empty() && o.tracePath != value) std::abort();
  const bool plain = name == "GRIBOLIN_PLAIN_YIELD" || name == "GRIBOLIN_PLAIN_DRAWING";
  if (plain && value != "1" && value != "0" && !value.empty()) std::abort();
  if ((o.plainYield || o.plainDrawing) && value != "1") std::abort();
  return 0;
}
