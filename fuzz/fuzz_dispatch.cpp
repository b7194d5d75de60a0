// Any argument text: no crash, and only the five texts of the command line's
// table choose a mode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using gribolin::Mode;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Mode mode = gribolin::chooseMode(text);
  const bool run = text.empty() || text == "/s" || text == "/S";
  const bool configure = text == "/c" || text == "/C";
  if ((mode == Mode::Run) != run || (mode == Mode::Configure) != configure) std::abort();
  return 0;
}
