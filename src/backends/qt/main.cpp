// The Linux program: the argument text, the process environment and the Qt
// backend, handed to the one start-up of the saver's code.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "backends/qt/display_check.h"
#include "backends/qt/qt_platform.h"
#include "startup/dispatch.h"
#include "startup/entry.h"

int main(int argc, char** argv) {
  using namespace gribolin;
  Entry entry;
  // The argument text is taken before the toolkit removes options it knows.
  entry.argumentText = joinArguments(argc, argv);
  entry.environment = processEnvironment();
  // Linux has screen-saver hosts, so their texts and XSCREENSAVER_WINDOW count.
  entry.hostTextsCount = true;
  // Kept while the program runs: its connection stays open until Qt has its
  // own (display_check.h).
  std::optional<DisplayCheck> display;
  entry.makePlatform = [&argc, argv, &display](const RunOptions& options) -> std::unique_ptr<Platform> {
    // Before Qt, which would abort where there is no display it can use.
    display.emplace(checkDisplay(stderr));
    if (!display->usable()) return nullptr;
    QtPlatformOptions qt;
    qt.imagesOverSocket = display->qtMaySendImagesOverSocket();
    qt.plainYield = options.plainYield;
    qt.plainDrawing = options.plainDrawing;
    return std::make_unique<QtPlatform>(argc, argv, qt);
  };
  entry.tellUser = [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); };
  return runEntry(entry);
}
