#include "startup/input_watch.h"

#include <cmath>

namespace gribolin {

bool InputWatch::handles(Obj obj, EventName name) {
  if (obj == Obj::Form1) {
    switch (name) {
      case EventName::KeyDown:
      case EventName::KeyPress:
      case EventName::MouseDown:
      case EventName::MouseUp:
      case EventName::Click:
      case EventName::MouseMove: return true;
      default: return false;
    }
  }
  // Holders end the saver on keys and presses only: a pointer that merely
  // moves across them, or a release over them, is not the user waking up.
  if (isHolder(obj)) {
    return name == EventName::KeyDown || name == EventName::KeyPress || name == EventName::MouseDown;
  }
  return false;
}

void InputWatch::handle(const Event& event) {
  if (!handles(event.obj, event.name)) return;
  if (event.obj == Obj::Form1 && event.name == EventName::MouseMove) {
    pointerRule(event.x, event.y);
    return;
  }
  shutdown_.EndSaver();
}

void InputWatch::pointerRule(float x, float y) {
  if (lastMouseX == 0 && lastMouseY == 0) {
    // The first report after none only records where the pointer rests.
    lastMouseX = static_cast<std::int32_t>(std::nearbyint(x));
    lastMouseY = static_cast<std::int32_t>(std::nearbyint(y));
    return;
  }
  if (x != static_cast<float>(lastMouseX) || y != static_cast<float>(lastMouseY)) shutdown_.EndSaver();
  // Reported again where it rests: clear the record, so the next report records anew.
  lastMouseX = 0;
  lastMouseY = 0;
}

}  // namespace gribolin
