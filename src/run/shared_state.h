// The only values that more than one handler shares, kept in one object
// that the program owns.
#pragma once

#include <cstdint>

namespace gribolin {

struct SharedState {
  // 0, or -1 while a timer tick waits for the message stage.
  std::int16_t tickPending = 0;
  // The settings dialog's value; 0 until its Ok button sets it.
  std::int16_t maxLinee = 0;
  // The saver runs in a window that a screen-saver host made.  The host owns
  // input, the cursor and the system's screen saver, so the saver leaves all
  // three alone and ends only when the host asks.  Set once, at start.
  bool hosted = false;
};

}  // namespace gribolin
