// The system services run mode changes for as long as it runs: the
// screen-saver setting and the cursor, and the saver window's stacking.
#pragma once

#include "platform/platform.h"

namespace gribolin {

// The three Windows functions of the platform interface, passed to the real
// ones.  Switching screen saving off also records the setting found, in
// memory for a fault and in the registry for a hard kill, until the program
// puts it back.
class SessionServices {
 public:
  // A run that finds the record of one that never put the setting back
  // (killed, or the system went down) puts it back first: it is the user's
  // true setting.  A record that a running saver holds is left to it.
  SessionServices();
  ~SessionServices();
  SessionServices(const SessionServices&) = delete;
  SessionServices& operator=(const SessionServices&) = delete;

  int ShowCursor(BOOL show);
  BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);
  BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

 private:
  void releaseRecord();

  // Screen saving is off by our doing, and the next change of the setting
  // puts it back.
  bool switchedOff_ = false;
  // Held for as long as our record in the registry is live: another run
  // that starts meanwhile leaves the record alone.  The system closes it
  // when the process dies, however it dies.
  void* liveRecord_ = nullptr;
};

}  // namespace gribolin
