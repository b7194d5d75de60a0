// The forms and their picture holders as Windows windows: made from the
// forms' design values, with the window procedures that turn the system's
// messages into the saver's events and keep what is drawn on a form.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "backends/win32/dialog_controls.h"
#include "backends/win32/fault_recovery.h"
#include "backends/win32/kept_drawing.h"
#include "backends/win32/message_pump.h"
#include "backends/win32/picture_stores.h"
#include "backends/win32/screen_scale.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

class FormWindows;

// A font made for a form, or a stock font that is only borrowed.
struct FormFont {
  HFONT handle = nullptr;
  bool owned = false;
  FormFont() = default;
  FormFont(const FormFont&) = delete;
  FormFont& operator=(const FormFont&) = delete;
  ~FormFont() {
    if (owned && handle != nullptr) ::DeleteObject(handle);
  }
};

// One form: a top-level window, the DC it keeps (CS_OWNDC) and the drawing
// kept for it.
struct FormWindow {
  FormWindows* owner = nullptr;
  Obj id = Obj::Form1;
  ::HWND hwnd = nullptr;
  ::HDC windowDc = nullptr;
  ::COLORREF background = 0;
  HBRUSH backgroundBrush = nullptr;  // not owned
  // The font goes after the drawing that has it selected: declared first.
  FormFont font;
  KeptDrawing drawing;
  HICON icon = nullptr;
  // It holds dialog controls, and answers a dialog's messages.
  bool isDialog = false;
  // The form's timers; timer n (from 0) has the identifier n + 1.
  std::vector<Obj> timers;
  float left = 0, top = 0, width = 0, height = 0;  // twips
  float currentX = 0, currentY = 0;
  ::COLORREF foreColor = 0;
};

// One picture holder: a child window of its form showing a picture store.
struct HolderWindow {
  ::HWND hwnd = nullptr;
  float left = 0, top = 0;  // exact twips, as given to Move
  int store = 0;
  int widthPx = 0, heightPx = 0;
};

class FormWindows {
 public:
  FormWindows(HINSTANCE instance, MessagePump& pump, const ScreenScale& scale, SystemFailure fail);
  ~FormWindows();
  FormWindows(const FormWindows&) = delete;
  FormWindows& operator=(const FormWindows&) = delete;

  // Makes the form of `design`, hidden, unless it exists (then false).
  bool load(const FormDesign& design);
  // Shows the form and gives the focus to the first control of its tab
  // order, or to the form itself.
  void show(Obj form);
  void unload(Obj form);
  void refresh(Obj form);
  bool empty() const { return forms_.empty(); }

  FormWindow* form(Obj obj);
  HolderWindow* holder(Obj obj);
  DialogControls& controls() { return controls_; }
  // The window behind a form, a holder or a dialog control, or nullptr.
  ::HWND windowOf(Obj obj);

  // Places and sizes in twips.
  void move(Obj obj, float left, float top);
  float left(Obj obj);
  float top(Obj obj);
  float width(Obj obj);
  float height(Obj obj);
  void setPicture(Obj holder, int store);

  // Text on a form: at its current position, which then moves to the next line.
  void printLine(Obj form, const std::string& text);
  // A pixel set on `dc`, which is also kept when `dc` is a form's.
  void keepPixel(::HDC dc, int x, int y, ::COLORREF colour);

 private:
  static LRESULT CALLBACK formProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK holderProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  void make(FormWindow& f, const FormDesign& d);
  void makeHolder(FormWindow& f, const ControlDesign& c);
  void destroy(FormWindow& f);
  bool inputMessage(Obj id, UINT msg, LPARAM lp, LRESULT& result);
  bool formMessage(FormWindow& f, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  bool holderMessage(::HWND hwnd, int index, UINT msg, LRESULT& result);

  HINSTANCE instance_;
  MessagePump& pump_;
  const ScreenScale& scale_;
  SystemFailure fail_;
  DialogControls controls_;
  PictureStores pictures_;
  std::map<Obj, std::unique_ptr<FormWindow>> forms_;
  std::array<HolderWindow, kHolderCount> holders_{};
};

}  // namespace gribolin
