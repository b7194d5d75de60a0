// The system's screen-saver setting, as the Win32 backend reads and switches it.
#pragma once

#include <optional>

namespace gribolin {

// Whether screen saving is on (SPI_GETSCREENSAVEACTIVE); on when the system
// cannot say.
bool screenSaverActive();

// Makes sure a change of the setting has reached the system before the
// program goes on (or ends).
void confirmScreenSaverSetting();

// Switches screen saving on or off, confirmed.
bool switchScreenSaver(bool active);

// The record of the setting found, which run mode writes before it switches
// screen saving off and removes once it has put the setting back: a hard kill
// runs no handler, and the next run puts the setting back from it.  It is
// HKEY_CURRENT_USER\Software\gribolin, value SaverWasActive, a DWORD 0 or 1.
//
// The recorded setting; nothing when there is no record, or one that is not
// a DWORD of 0 or 1 (which is then left alone).
std::optional<bool> recordedSaverSetting();
// Writes the record; false when the registry refuses it.
bool recordSaverSetting(bool found);
// Removes the record (the key stays, empty).
void removeSaverSettingRecord();

}  // namespace gribolin
