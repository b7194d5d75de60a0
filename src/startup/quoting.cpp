#include "startup/quoting.h"

#include <cstdint>

namespace gribolin {
namespace {

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when
// the bytes there are not one: overlong forms, surrogates, code points past
// U+10FFFF and cut sequences are not.
std::size_t sequenceLength(const std::string& text, std::size_t at, std::uint32_t* codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  std::uint32_t value = lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i > 1 && (byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3Fu);
  }
  *codePoint = value;
  return length;
}

// Characters that would move the cursor, ring, or change the terminal, or
// that reorder the text shown around them.
bool shownEscaped(std::uint32_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  if (c >= 0x80 && c <= 0x9F) return true;
  if (c >= 0x202A && c <= 0x202E) return true;
  if (c >= 0x2066 && c <= 0x2069) return true;
  return false;
}

void appendEscaped(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

}  // namespace

std::string quotedValue(const std::string& value) {
  std::string out = "\"";
  std::size_t at = 0;
  for (std::size_t shown = 0; at < value.size() && shown < kQuotedCharacters; ++shown) {
    std::uint32_t codePoint = 0;
    const std::size_t length = sequenceLength(value, at, &codePoint);
    if (length == 0) {
      appendEscaped(out, static_cast<unsigned char>(value[at]));
      ++at;
      continue;
    }
    if (shownEscaped(codePoint)) {
      for (std::size_t i = 0; i < length; ++i) appendEscaped(out, static_cast<unsigned char>(value[at + i]));
    } else {
      out.append(value, at, length);
    }
    at += length;
  }
  out += '"';
  if (at < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
  return out;
}

}  // namespace gribolin
