// Any argument text: no crash, and only the five texts of the command line's
// table choose a mode.  With the screen-saver hosts' texts and variable too,
// a refusal is one short printable line, whatever the text or the variable.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/dispatch.h"
#include "startup/hosting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using gribolin::Mode;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Mode mode = gribolin::chooseMode(text);
  const bool run = text.empty() || text == "/s" || text == "/S";
  const bool configure = text == "/c" || text == "/C";
  if ((mode == Mode::Run) != run || (mode == Mode::Configure) != configure) std::abort();

  // The same bytes as the argument text after "--window-id ", and as the
  // variable beside a text that reads it.
  for (const gribolin::Launch& launch :
       {gribolin::chooseLaunch("--window-id " + text, std::nullopt), gribolin::chooseLaunch("", text)}) {
    if (launch.error.empty()) continue;
    if (launch.error.size() > 600 || launch.error.find('\n') != std::string::npos) std::abort();
    for (char c : launch.error) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) std::abort();
    }
  }
  return 0;
}
