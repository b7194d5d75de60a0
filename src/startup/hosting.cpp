/*
 * Settles where the saver draws by trying the texts in a fixed order: an explicit window id, then
 * the root options, then the plain dispatch. XSCREENSAVER_WINDOW matters only once the text has
 * chosen to run. A bad id in either place gives a refused Launch, not a fall back to the saver's
 * own window.
 */
#include "startup/hosting.h"

#include <utility>

#include "startup/quoting.h"

namespace gribolin {
namespace {

constexpr std::uint64_t kLargestWindowId = 0xFFFFFFFFull;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Launch hosted(std::uint64_t id, std::string source) {
  Launch l;
  l.mode = Mode::Hosted;
  l.hostWindow = id;
  l.source = std::move(source);
  return l;
}

Launch refused(std::string error) {
  Launch l;
  l.mode = Mode::Nothing;
  l.error = std::move(error);
  return l;
}

const char* kExpected = "expected a window id, hexadecimal (0x400008) or decimal (4194312), not 0";

Launch fromVariable(const std::string& value) {
  const auto id = parseWindowId(value);
  if (!id) return refused("gribolin: XSCREENSAVER_WINDOW=" + quotedValue(value) + " is not valid: " + kExpected + ".");
  return hosted(*id, "XSCREENSAVER_WINDOW");
}

}  // namespace

// Accumulates digit by digit: 0x400008 gives 4 * 16^5 + 8 = 4194312. A bare "0x" is too short to
// count as hexadecimal and fails as decimal at the x.
std::optional<std::uint64_t> parseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t first = hex ? 2 : 0;
  const int base = hex ? 16 : 10;
  // More digits than the largest id needs can only overflow.
  const size_t maxDigits = hex ? 8 : 10;
  if (text.size() <= first || text.size() - first > maxDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    // hexDigit knows a to f whatever the base, so the base test is what refuses "12a" as decimal.
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // Ten decimal digits can exceed 32 bits: 9999999999 fits the 64-bit value and is refused here.
  if (value == 0 || value > kLargestWindowId) return std::nullopt;
  return value;
}

Launch plainLaunch(const std::string& argumentText) {
  Launch l;
  l.mode = chooseMode(argumentText);
  return l;
}

Launch chooseLaunch(const std::string& text, const std::optional<std::string>& xscreensaverWindow) {
  const bool variableSet = xscreensaverWindow.has_value() && !xscreensaverWindow->empty();
  for (const char* option : {"--window-id", "-window-id"}) {
    const std::string name(option);
    if (text == name || text == name + " ") {
      return refused("gribolin: " + name + " needs the id of the window to draw in: " + kExpected + ".");
    }
    if (text.compare(0, name.size() + 1, name + " ") == 0) {
      // Just one blank is skipped, so after two blanks the value begins with a blank and
      // parseWindowId refuses it.
      const std::string value = text.substr(name.size() + 1);
      const auto id = parseWindowId(value);
      if (!id) return refused("gribolin: " + name + " " + quotedValue(value) + " is not valid: " + kExpected + ".");
      // Later messages name the option as the user wrote it.
      return hosted(*id, name);
    }
  }
  if (text == "--root" || text == "-root") {
    if (variableSet) return fromVariable(*xscreensaverWindow);
    Launch l;
    l.mode = Mode::Run;
    return l;
  }
  Launch l = plainLaunch(text);
  if (l.mode == Mode::Run && variableSet) return fromVariable(*xscreensaverWindow);
  return l;
}

}  // namespace gribolin
