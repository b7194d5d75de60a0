// The Linux program: the argument text, the process environment and the Qt
// backend, handed to the one start-up of the saver's code.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/qt/qt_platform.h"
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
  entry.makePlatform = [&argc, argv](const RunOptions& options) -> std::unique_ptr<Platform> {
    QtPlatformOptions qt;
    qt.plainYield = options.plainYield;
    qt.plainDrawing = options.plainDrawing;
    return std::make_unique<QtPlatform>(argc, argv, qt);
  };
  entry.tellUser = [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); };
  return runEntry(entry);
}
