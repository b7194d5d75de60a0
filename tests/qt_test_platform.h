// The one Qt platform of a Qt test program, made when a test first asks
// for it: Qt allows one application object a process.
#pragma once

#include "backends/qt/qt_platform.h"

namespace gribolin {

inline QtPlatform& testPlatform() {
  static int argc = 1;
  static char name[] = "gribolin_qt_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own objects must not be torn down by static
  // destructors after main has returned.
  static QtPlatform* p = new QtPlatform(argc, argv, QtPlatformOptions{false});
  return *p;
}

}  // namespace gribolin
