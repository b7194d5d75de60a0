// Where the Linux program keeps its settings file: the XDG base-directory
// rules, read from the process environment (and the account's home folder
// when HOME is unset).
#pragma once

#include <string>

namespace gribolin {

// In $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or not an
// absolute path (such a value is to be ignored).  Empty strings stand for
// unset variables.
std::string xdgSettingsPath(const std::string& xdgConfigHome, const std::string& home);

// The same for this process: XDG_CONFIG_HOME, and HOME or else the home
// folder of the account the process runs as.
std::string settingsFilePath();

}  // namespace gribolin
