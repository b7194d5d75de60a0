/*
 * Sorts a window message into key, pointer move, button down or button up and hands it to the pump
 * as events for one object. The pump may drop an event, yet the message still counts as input.
 */
#include "backends/win32/input_messages.h"

namespace gribolin {

bool isButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_XBUTTONDOWN;
}
bool isButtonUp(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP || msg == WM_XBUTTONUP;
}

namespace {

void deliverMouse(MessagePump& pump, const ScreenScale& scale, Obj obj, EventName name, LPARAM lp, POINT origin) {
  // The halves of `lp` are signed: 0xFFFF is -1, not 65535, as when a captured pointer is left of
  // the client area. With origin.x 100 that gives pixel 99, then twips.
  const float x = scale.twipsX(static_cast<short>(LOWORD(lp)) + origin.x);
  const float y = scale.twipsY(static_cast<short>(HIWORD(lp)) + origin.y);
  pump.deliver(Event{obj, name, x, y});
}

}  // namespace

bool deliverInput(MessagePump& pump, const ScreenScale& scale, Obj obj, UINT msg, LPARAM lp, POINT origin,
                  LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: pump.deliver(Event{obj, EventName::KeyDown}); return true;
    case WM_CHAR: pump.deliver(Event{obj, EventName::KeyPress}); return true;
    case WM_SYSCHAR:
      // Alt+letter is a key press like any other, not a menu call (and no beep).
      return true;
    case WM_MOUSEMOVE: deliverMouse(pump, scale, obj, EventName::MouseMove, lp, origin); return true;
    default: break;
  }
  if (isButtonDown(msg)) {
    deliverMouse(pump, scale, obj, EventName::MouseDown, lp, origin);
    // Windows expects TRUE from a procedure that handles an X button, and 0 for the other buttons.
    result = msg == WM_XBUTTONDOWN ? TRUE : 0;
    return true;
  }
  if (isButtonUp(msg)) {
    deliverMouse(pump, scale, obj, EventName::MouseUp, lp, origin);
    pump.deliver(Event{obj, EventName::Click});
    result = msg == WM_XBUTTONUP ? TRUE : 0;
    return true;
  }
  return false;
}

}  // namespace gribolin
