// The system's screen-saver setting, as the Win32 backend reads and switches it.
#pragma once

namespace gribolin {

// Whether screen saving is on (SPI_GETSCREENSAVEACTIVE); on when the system
// cannot say.
bool screenSaverActive();

// Makes sure a change of the setting has reached the system before the
// program goes on (or ends).
void confirmScreenSaverSetting();

// Switches screen saving on or off, confirmed.
bool switchScreenSaver(bool active);

}  // namespace gribolin
