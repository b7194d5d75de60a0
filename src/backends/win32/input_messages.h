// The one translation of keys, buttons and pointer moves into the saver's
// events, shared by forms, holders and the covers of the other monitors.
#pragma once

#include "platform/platform.h"
#include "backends/win32/message_pump.h"
#include "backends/win32/screen_scale.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

bool isButtonDown(UINT msg);
bool isButtonUp(UINT msg);

// Delivers `msg`, sent to one of our windows, as `obj`'s input events: a key
// down gives KeyDown, a character KeyPress, a button down MouseDown, a
// button up MouseUp then Click, a pointer move MouseMove.  Pointer positions
// are the message's plus `origin` (pixels: where the window's client area
// starts in `obj`'s), in twips.  True when `msg` is input; `result` is then
// what the window procedure answers.
bool deliverInput(MessagePump& pump, const ScreenScale& scale, Obj obj, UINT msg, LPARAM lp, POINT origin,
                  LRESULT& result);

}  // namespace gribolin
