// The system services run mode changes for as long as it runs: the
// screen-saver setting and the cursor, and the saver window's stacking.
#pragma once

#include "platform/platform.h"

namespace gribolin {

// The three Windows functions of the platform interface, passed to the real
// ones.  Switching screen saving off also records the setting found, so that
// a fault puts it back.
class SessionServices {
 public:
  int ShowCursor(BOOL show);
  BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);
  BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

 private:
  // Screen saving is off by our doing, and the next change of the setting
  // puts it back.
  bool switchedOff_ = false;
};

}  // namespace gribolin
