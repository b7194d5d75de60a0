// The environment settings, read once at start.  A bad value is reported
// and nothing starts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "run/options.h"

namespace gribolin {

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
