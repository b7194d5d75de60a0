// A value the user gave, quoted in a message about it.  A message is one
// short line on a terminal or in a message box, whatever the value holds.
#pragma once

#include <cstddef>
#include <string>

namespace gribolin {

// At most this many characters of a value are quoted.
constexpr std::size_t kQuotedCharacters = 80;

// The value between double quotes: its first kQuotedCharacters characters,
// then `..." (N bytes)` when it is longer.  Printable text, UTF-8 included,
// is kept as written; control characters, bytes that are not UTF-8, and the
// marks that reverse the direction of text are written \xNN, one byte each.
std::string quotedValue(const std::string& value);

}  // namespace gribolin
