// Our headers come before <windows.h>: their constants share names with its
// macros.  Below it, Windows' own types are written ::HWND.
#include "platform/win32/session_services.h"

#include "platform/win32/fault_recovery.h"
#include "platform/win32/saver_setting.h"

#include "platform/win32/windows_api.h"

namespace gribolin {

int SessionServices::ShowCursor(BOOL show) { return ::ShowCursor(show); }

BOOL SessionServices::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) {
  if (action == SPI_SETSCREENSAVEACTIVE) {
    if (!switchedOff_ && param == 0) {
      // Run mode is switching the screen saver off: from here on a fault puts
      // back the setting found now, and shows the cursor.
      FaultRecovery::instance().saverSwitchedOff(screenSaverActive());
      switchedOff_ = true;
    } else if (switchedOff_) {
      // The program puts the setting back itself (EndSaver).
      FaultRecovery::instance().saverPutBack();
      switchedOff_ = false;
    }
  }
  const BOOL result = ::SystemParametersInfoA(action, param, pvParam, winIni);
  if (action == SPI_SETSCREENSAVEACTIVE) confirmScreenSaverSetting();
  return result;
}

BOOL SessionServices::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Our HWND_TOPMOST has Windows' value, (HWND)-1, so every handle passes as it is.
  return ::SetWindowPos(reinterpret_cast<::HWND>(hwnd), reinterpret_cast<::HWND>(insertAfter), x, y, cx, cy, flags);
}

}  // namespace gribolin
