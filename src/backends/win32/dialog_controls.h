// The dialog's controls: a group box, a scroll bar, a label and a button,
// made as real Windows controls, with the scroll bar's behaviour (its range,
// value and Change) kept here, and the messages that make a pop-up window
// work as a dialog.
#pragma once

#include <string>

#include "platform/platform.h"
#include "backends/win32/fault_recovery.h"
#include "backends/win32/message_pump.h"
#include "backends/win32/screen_scale.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

class DialogControls {
 public:
  DialogControls(HINSTANCE instance, MessagePump& pump, const ScreenScale& scale, SystemFailure fail)
      : instance_(instance), pump_(pump), scale_(scale), fail_(fail) {}
  DialogControls(const DialogControls&) = delete;
  DialogControls& operator=(const DialogControls&) = delete;

  // Whether `design` has controls of this kind (group box, scroll bar,
  // label, button): its form is then a dialog.
  static bool makesADialog(const FormDesign& design);
  // Makes the controls of `design` on `form`, in their tab order (which is
  // the order of the siblings), in `font`.
  void make(::HWND form, const FormDesign& design, HFONT font);
  // The form has been destroyed, and its controls with it.
  void forget();

  // The control behind `obj`, or nullptr.
  ::HWND windowOf(Obj obj) const;
  // The first control of the tab order that takes the focus, or nullptr.
  ::HWND firstTabStop() const { return firstTabStop_; }

  // A message of the dialog's window that is the dialog's business; true
  // when handled, with `result` its answer.
  bool message(::HWND form, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  // The scroll bar's value and range, as the program sets them (no Change).
  void setValue(int value);
  void setMin(int value);
  void setMax(int value);
  int value() const { return value_; }
  void setCaption(Obj control, const std::string& text);

 private:
  void applyBar();
  void scroll(int code, int thumb);

  HINSTANCE instance_;
  MessagePump& pump_;
  const ScreenScale& scale_;
  SystemFailure fail_;
  ::HWND frame1_ = nullptr, barra_ = nullptr, label1_ = nullptr, command1_ = nullptr;
  ::HWND firstTabStop_ = nullptr;
  // The control that had the focus when the dialog was last left.
  ::HWND lastFocus_ = nullptr;
  int value_ = 0, min_ = 0, max_ = 0, smallChange_ = 1, largeChange_ = 1;
};

}  // namespace gribolin
