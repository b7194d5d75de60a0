// The saver window's input handlers: any key, any button and any real move
// of the pointer over the window end the saver.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "run/shutdown.h"

namespace gribolin {

class InputWatch {
 public:
  explicit InputWatch(Shutdown& shutdown) : shutdown_(shutdown) {}

  // Whether the saver window or a holder has a handler for this event.
  static bool handles(Obj obj, EventName name);
  void handle(const Event& event);

  // The recorded pointer, in whole twips; (0, 0) means none.  32 bits wide,
  // since a large screen has positions beyond 32767 twips.
  std::int32_t lastMouseX = 0;
  std::int32_t lastMouseY = 0;

 private:
  void pointerRule(float x, float y);
  Shutdown& shutdown_;
};

}  // namespace gribolin
