/*
 * Turns text from a lookup function into RunOptions, so the parsing does not depend on where the
 * values come from. Settings are taken one after another, and the first bad one ends the reading
 * with a message. A setting that is absent or empty leaves the default in its field.
 * processEnvironment supplies the lookup over the real environment.
 */
#include "startup/environment.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "startup/quoting.h"

namespace gribolin {
namespace {

// Whole decimal numbers only: no sign, no blanks, no exponent, so that a typo
// is an error and not a surprise.
std::optional<long long> parseWhole(const std::string& text, long long max) {
  // Eighteen digits stay below 10^18, which long long holds, so the loop cannot overflow before
  // max is compared. Leading zeros count towards the 18.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::optional<float> parseSeed(const std::string& text) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  // strtod alone would also take leading blanks, "inf", "nan" and hexadecimal; this filter keeps
  // them out.
  for (char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;
  }
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end check refuses leftovers, as in "1.5e", where strtod stops after 1.5.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  // The limit sits just under float's largest value, about 3.4e38: "1e39" is finite as a double
  // but would not fit the cast.
  if (std::fabs(value) > 3.0e38) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<bool> parseSwitch(const std::string& text) {
  if (text == "1" || text == "yes" || text == "on" || text == "true") return true;
  if (text == "0" || text == "no" || text == "off" || text == "false") return false;
  return std::nullopt;
}

// The benchmark switches take exactly these two values, so that a switch
// written "off" or "false" cannot turn the plain approach on by surprise.
std::optional<bool> parseBinary(const std::string& text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

std::string bad(const char* name, const std::string& value, const char* expected) {
  return std::string("gribolin: ") + name + "=" + quotedValue(value) + " is not valid: expected " + expected + ".";
}

}  // namespace

EnvironmentResult readEnvironment(const EnvironmentLookup& lookup) {
  EnvironmentResult result;
  RunOptions& o = result.options;
  auto get = [&](const char* name) -> std::optional<std::string> {
    auto v = lookup(name);
    // Empty becomes not set here, so "GRIBOLIN_FPS=" keeps the default instead of failing in
    // parseWhole.
    if (v && v->empty()) return std::nullopt;
    return v;
  };
  if (auto v = get("GRIBOLIN_FPS")) {
    const auto fps = parseWhole(*v, 1000);
    if (!fps) return {o, bad("GRIBOLIN_FPS", *v, "a whole number of frames per second from 0 (unpaced) to 1000")};
    o.fps = static_cast<int>(*fps);
  }
  if (auto v = get("GRIBOLIN_SEED")) {
    const auto seed = parseSeed(*v);
    if (!seed) return {o, bad("GRIBOLIN_SEED", *v, "a decimal number")};
    o.seed = *seed;
  }
  if (auto v = get("GRIBOLIN_FRAMES")) {
    const auto frames = parseWhole(*v, 1000000000000LL);
    // Zero passes parseWhole, so it needs its own test; for GRIBOLIN_FPS it is a valid value.
    if (!frames || *frames == 0) return {o, bad("GRIBOLIN_FRAMES", *v, "a whole number of frames, 1 or more")};
    o.frames = *frames;
  }
  // Any non-empty text is taken; runEntry finds out whether it can be opened.
  if (auto v = get("GRIBOLIN_TRACE")) o.tracePath = *v;
  if (auto v = get("GRIBOLIN_STATS")) {
    const auto on = parseSwitch(*v);
    if (!on) return {o, bad("GRIBOLIN_STATS", *v, "1 or 0")};
    o.stats = *on;
  }
  if (auto v = get("GRIBOLIN_PLAIN_YIELD")) {
    const auto on = parseBinary(*v);
    if (!on) return {o, bad("GRIBOLIN_PLAIN_YIELD", *v, "1 (on) or 0 (off)")};
    o.plainYield = *on;
  }
  if (auto v = get("GRIBOLIN_PLAIN_DRAWING")) {
    const auto on = parseBinary(*v);
    if (!on) return {o, bad("GRIBOLIN_PLAIN_DRAWING", *v, "1 (on) or 0 (off)")};
    o.plainDrawing = *on;
  }
  return result;
}

EnvironmentLookup processEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

}  // namespace gribolin
