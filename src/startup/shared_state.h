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
};

}  // namespace gribolin
