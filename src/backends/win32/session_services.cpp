// Our headers come before <windows.h>: their constants share names with its
// macros.  Below it, Windows' own types are written ::HWND.
#include "backends/win32/session_services.h"

#include <optional>

#include "backends/win32/fault_recovery.h"
#include "backends/win32/saver_setting.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

namespace {

// The name of the mutex that says the record is a running saver's.
constexpr char kLiveRecordName[] = "Local\\gribolin-saver-setting-record";

bool aRunningSaverHoldsTheRecord() {
  const HANDLE held = ::OpenMutexA(SYNCHRONIZE, FALSE, kLiveRecordName);
  if (held == nullptr) return false;
  ::CloseHandle(held);
  return true;
}

}  // namespace

SessionServices::SessionServices() {
  const std::optional<bool> recorded = recordedSaverSetting();
  if (!recorded || aRunningSaverHoldsTheRecord()) return;
  switchScreenSaver(*recorded);
  removeSaverSettingRecord();
}

SessionServices::~SessionServices() {
  if (liveRecord_ != nullptr) ::CloseHandle(liveRecord_);
}

void SessionServices::releaseRecord() {
  removeSaverSettingRecord();
  if (liveRecord_ != nullptr) ::CloseHandle(liveRecord_);
  liveRecord_ = nullptr;
}

int SessionServices::ShowCursor(BOOL show) { return ::ShowCursor(show); }

BOOL SessionServices::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) {
  const bool switchingOff = action == SPI_SETSCREENSAVEACTIVE && param == 0 && !switchedOff_;
  const bool puttingBack = action == SPI_SETSCREENSAVEACTIVE && switchedOff_;
  if (switchingOff) {
    // Run mode is switching the screen saver off: the setting found now is
    // recorded before, so that a fault, or the next run after a hard kill,
    // puts it back.
    const bool found = screenSaverActive();
    liveRecord_ = ::CreateMutexA(nullptr, FALSE, kLiveRecordName);
    recordSaverSetting(found);
    FaultRecovery::instance().saverSwitchedOff(found);
    switchedOff_ = true;
  }
  const BOOL result = ::SystemParametersInfoA(action, param, pvParam, winIni);
  if (action == SPI_SETSCREENSAVEACTIVE) confirmScreenSaverSetting();
  if (puttingBack && result != FALSE) {
    // The program has put the setting back itself (EndSaver).
    FaultRecovery::instance().saverPutBack();
    releaseRecord();
    switchedOff_ = false;
  }
  return result;
}

BOOL SessionServices::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Our HWND_TOPMOST has Windows' value, (HWND)-1, so every handle passes as it is.
  return ::SetWindowPos(reinterpret_cast<::HWND>(hwnd), reinterpret_cast<::HWND>(insertAfter), x, y, cx, cy, flags);
}

}  // namespace gribolin
