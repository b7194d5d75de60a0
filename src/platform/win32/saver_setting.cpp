#include "platform/win32/saver_setting.h"

#include "platform/win32/windows_api.h"

namespace gribolin {

bool screenSaverActive() {
  BOOL active = TRUE;
  if (::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) == FALSE) active = TRUE;
  return active != FALSE;
}

void confirmScreenSaverSetting() {
  // Under Wine the setting is the X server's, and a change is sent to the
  // server only with the next request that waits for an answer: when the
  // process ends right after it, the change is lost.  Reading the setting
  // back is such a request.  On Windows it costs one call.
  BOOL active = 0;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
}

bool switchScreenSaver(bool active) {
  const BOOL result = ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active ? 1 : 0, nullptr, 0);
  confirmScreenSaverSetting();
  return result != FALSE;
}

}  // namespace gribolin
