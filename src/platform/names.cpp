// The names that events, trace lines and messages use for objects and events.
#include "platform/platform.h"

#include <utility>

namespace gribolin {

// Maps each listed object to a fixed string literal, so the pointer stays valid for the whole run
// and the caller frees nothing.
const char* objName(Obj o) {
  switch (o) {
    case Obj::Form1: return "Form1";
    case Obj::Form2: return "Form2";
    case Obj::foto0: return "foto0";
    case Obj::foto1: return "foto1";
    case Obj::foto2: return "foto2";
    case Obj::foto3: return "foto3";
    case Obj::foto4: return "foto4";
    case Obj::foto5: return "foto5";
    case Obj::Timer1: return "Timer1";
    case Obj::Frame1: return "Frame1";
    case Obj::barra: return "barra";
    case Obj::Label1: return "Label1";
    case Obj::command1: return "command1";
  }
  // Reached only by a value that matches no case. With no default label, compilers can warn when a
  // new enumerator is left out of the switch.
  return "?";
}

// Fills a design record from its arguments, unchecked and unconverted; a field not assigned here
// keeps what the default construction of ControlDesign gives it.
ControlDesign control(Obj id, ControlKind kind, Obj container, float left, float top, float width, float height,
                      std::string caption, int tabIndex) {
  ControlDesign c;
  c.id = id;
  c.kind = kind;
  c.container = container;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.caption = std::move(caption);
  c.tabIndex = tabIndex;
  return c;
}

// Works as objName does for objects: static text for each listed event, "?" for a value outside
// them.
const char* eventNameText(EventName e) {
  switch (e) {
    case EventName::Load: return "Load";
    case EventName::KeyDown: return "KeyDown";
    case EventName::KeyPress: return "KeyPress";
    case EventName::MouseDown: return "MouseDown";
    case EventName::MouseUp: return "MouseUp";
    case EventName::Click: return "Click";
    case EventName::MouseMove: return "MouseMove";
    case EventName::Timer: return "Timer";
    case EventName::Change: return "Change";
    case EventName::QueryUnload: return "QueryUnload";
  }
  return "?";
}

}  // namespace gribolin
