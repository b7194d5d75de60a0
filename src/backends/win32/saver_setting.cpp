#include "backends/win32/saver_setting.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

namespace {

constexpr char kRecordKey[] = "Software\\gribolin";
constexpr char kRecordValue[] = "SaverWasActive";

}  // namespace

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

std::optional<bool> recordedSaverSetting() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG read = ::RegQueryValueExA(key, kRecordValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // Only our own record counts: a DWORD of 0 or 1.  Anything else (another
  // type, another size, another number) cannot be a setting this program found.
  if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value || value > 1) return std::nullopt;
  return value == 1;
}

bool recordSaverSetting(bool found) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD value = found ? 1 : 0;
  const LONG written =
      ::RegSetValueExA(key, kRecordValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  // On disk before screen saving goes off: a hard kill may follow at once.
  ::RegFlushKey(key);
  ::RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void removeSaverSettingRecord() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(key, kRecordValue);
  ::RegCloseKey(key);
}

}  // namespace gribolin
