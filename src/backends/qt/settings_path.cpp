#include "backends/qt/settings_path.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace gribolin {

namespace {
// "/x/" and "/x" name the same folder; a message should show it one way.
std::string withoutTrailingSlashes(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}
}  // namespace

std::string xdgSettingsPath(const std::string& xdgConfigHome, const std::string& home) {
  const bool usable = !xdgConfigHome.empty() && xdgConfigHome[0] == '/';
  const std::string folder = usable ? withoutTrailingSlashes(xdgConfigHome) : withoutTrailingSlashes(home) + "/.config";
  return folder + "/gribolin.ini";
}

std::string settingsFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    // Started with no HOME (from a service, say): the account's own folder.
    home = user->pw_dir;
  }
  return xdgSettingsPath(xdg != nullptr ? xdg : "", home);
}

}  // namespace gribolin
