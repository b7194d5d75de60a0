#include "backends/win32/form_windows.h"

#include <algorithm>
#include <cmath>

#include "backends/win32/input_messages.h"
#include "backends/win32/resources.h"

namespace gribolin {

namespace {

constexpr char kFormClass[] = "GribolinForm";
constexpr char kHolderClass[] = "GribolinHolder";
constexpr int kHolderIdBase = 1000;

// The window's styles from the form's design: a borderless form is a pop-up
// (no border, no title bar, so no system menu); one with a border has a
// title bar, and a system menu with its control box.  A form that does not
// show in the taskbar is a tool window.
DWORD styleOf(const FormDesign& d) {
  DWORD style = d.borderless ? WS_POPUP : (WS_OVERLAPPED | WS_CAPTION | (d.controlBox ? WS_SYSMENU : 0));
  // Holders are drawn over the form's drawing, not under it.  A group box
  // paints only its outline, so the form's drawing must show inside it: a
  // form with one does not clip its children.
  const bool hasFrame = std::any_of(d.controls.begin(), d.controls.end(),
                                    [](const ControlDesign& c) { return c.kind == ControlKind::Frame; });
  if (!hasFrame) style |= WS_CLIPCHILDREN;
  return style;
}
DWORD extendedStyleOf(const FormDesign& d) { return d.showInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW; }

}  // namespace

FormWindows::FormWindows(HINSTANCE instance, MessagePump& pump, const ScreenScale& scale, SystemFailure fail)
    : instance_(instance), pump_(pump), scale_(scale), fail_(fail), controls_(instance, pump, scale, fail) {
  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  // A form's hDC must stay valid for as long as the window lives.
  form.style = CS_OWNDC;
  form.lpfnWndProc = formProc;
  form.hInstance = instance_;
  form.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClass;
  WNDCLASSEXA holder{};
  holder.cbSize = sizeof holder;
  holder.lpfnWndProc = holderProc;
  holder.hInstance = instance_;
  holder.hCursor = form.hCursor;
  holder.lpszClassName = kHolderClass;
  if (::RegisterClassExA(&form) == 0 || ::RegisterClassExA(&holder) == 0) {
    fail_("the window classes could not be registered", ::GetLastError());
  }
}

FormWindows::~FormWindows() {
  while (!forms_.empty()) destroy(*forms_.begin()->second);
  ::UnregisterClassA(kFormClass, instance_);
  ::UnregisterClassA(kHolderClass, instance_);
}

FormWindow* FormWindows::form(Obj obj) {
  auto it = forms_.find(obj);
  return it == forms_.end() ? nullptr : it->second.get();
}

HolderWindow* FormWindows::holder(Obj obj) {
  if (!isHolder(obj)) return nullptr;
  HolderWindow& h = holders_[holderIndex(obj)];
  return h.hwnd != nullptr ? &h : nullptr;
}

::HWND FormWindows::windowOf(Obj obj) {
  if (FormWindow* f = form(obj)) return f->hwnd;
  if (HolderWindow* h = holder(obj)) return h->hwnd;
  return controls_.windowOf(obj);
}

bool FormWindows::load(const FormDesign& design) {
  if (form(design.id) != nullptr) return false;
  auto owned = std::make_unique<FormWindow>();
  FormWindow& f = *owned;
  f.owner = this;
  f.id = design.id;
  forms_[design.id] = std::move(owned);
  make(f, design);
  return true;
}

void FormWindows::make(FormWindow& f, const FormDesign& d) {
  const bool hasHolders = std::any_of(d.controls.begin(), d.controls.end(),
                                      [](const ControlDesign& c) { return c.kind == ControlKind::PictureHolder; });
  if (hasHolders) pictures_.load(instance_, fail_);
  f.isDialog = DialogControls::makesADialog(d);
  // A maximised form covers the primary screen; the others stand where
  // their design puts them.
  int x = 0, y = 0, cx = 0, cy = 0;
  if (d.maximised) {
    cx = ::GetSystemMetrics(SM_CXSCREEN);
    cy = ::GetSystemMetrics(SM_CYSCREEN);
    f.width = scale_.twipsX(cx);
    f.height = scale_.twipsY(cy);
  } else {
    x = scale_.pixelsX(d.left);
    y = scale_.pixelsY(d.top);
    cx = scale_.pixelsX(d.width);
    cy = scale_.pixelsY(d.height);
    f.left = d.left;
    f.top = d.top;
    f.width = d.width;
    f.height = d.height;
  }
  f.hwnd = ::CreateWindowExA(extendedStyleOf(d), kFormClass, d.caption.c_str(), styleOf(d), x, y, cx, cy, nullptr,
                             nullptr, instance_, &f);
  if (f.hwnd == nullptr) {
    fail_(f.isDialog ? "the settings dialog could not be created" : "the saver window could not be created",
          ::GetLastError());
  }
  if (d.hasIcon) {
    f.icon = ::LoadIconA(instance_, MAKEINTRESOURCEA(GRIBOLIN_ICON));
    if (f.icon != nullptr) {
      ::SendMessageA(f.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(f.icon));
      ::SendMessageA(f.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(f.icon));
    }
  }
  // Black, or the system's dialog colour.
  f.background = d.blackBackground ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNFACE);
  f.backgroundBrush =
      d.blackBackground ? static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)) : ::GetSysColorBrush(COLOR_BTNFACE);
  if (!d.fontName.empty()) {
    // The font's size in points becomes pixels at the screen's DPI, as the
    // forms' run time does it: 9.75 pt is 13 pixels at 96 DPI.
    const int heightPx = static_cast<int>(std::lround(static_cast<double>(d.fontPoints) * scale_.dpiY / 72.0));
    f.font.handle =
        ::CreateFontA(-heightPx, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, d.fontName.c_str());
    f.font.owned = f.font.handle != nullptr;
  } else {
    // The platform's dialog font.
    f.font.handle = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  f.windowDc = ::GetDC(f.hwnd);
  RECT client{};
  ::GetClientRect(f.hwnd, &client);
  if (!f.drawing.make(f.windowDc, client.right, client.bottom, f.background, f.font.handle)) {
    fail_("no memory for the drawing of " + d.caption, ::GetLastError());
  }
  for (const ControlDesign& c : d.controls) {
    if (c.kind == ControlKind::Timer) {
      f.timers.push_back(c.id);
      // Enabled from the moment the window exists: ticks may come during the set-up.
      ::SetTimer(f.hwnd, f.timers.size(), static_cast<UINT>(c.interval), nullptr);
    } else if (c.kind == ControlKind::PictureHolder && isHolder(c.id)) {
      makeHolder(f, c);
    }
  }
  if (f.isDialog) controls_.make(f.hwnd, d, f.font.handle);
}

void FormWindows::makeHolder(FormWindow& f, const ControlDesign& c) {
  const int n = holderIndex(c.id);
  HolderWindow& h = holders_[n];
  h.store = std::clamp(c.picture, 0, kStoreCount - 1);
  h.widthPx = pictures_.size(h.store).cx;
  h.heightPx = pictures_.size(h.store).cy;
  h.left = c.left;
  h.top = c.top;
  // Overlapping holders must not paint over each other's pictures.
  h.hwnd = ::CreateWindowExA(0, kHolderClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scale_.pixelsX(c.left),
                             scale_.pixelsY(c.top), h.widthPx, h.heightPx, f.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHolderIdBase + n)), instance_, this);
  if (h.hwnd == nullptr) fail_("a picture holder could not be created", ::GetLastError());
}

void FormWindows::destroy(FormWindow& f) {
  const Obj id = f.id;
  if (f.hwnd != nullptr) {
    for (std::size_t n = 0; n < f.timers.size(); ++n) ::KillTimer(f.hwnd, n + 1);
    for (HolderWindow& h : holders_) {
      if (h.hwnd != nullptr && ::GetParent(h.hwnd) == f.hwnd) h = HolderWindow{};
    }
    // Messages during the destruction must not reach a form being taken apart.
    ::SetWindowLongPtrA(f.hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(f.hwnd);
  }
  if (f.isDialog) controls_.forget();
  forms_.erase(id);
}

void FormWindows::show(Obj obj) {
  FormWindow* f = form(obj);
  if (f == nullptr) return;
  ::ShowWindow(f->hwnd, SW_SHOW);
  ::SetForegroundWindow(f->hwnd);
  // A dialog opens with the first of its tab order focused; the saver
  // window takes the keys itself.
  const ::HWND first = f->isDialog ? controls_.firstTabStop() : nullptr;
  ::SetFocus(first != nullptr ? first : f->hwnd);
  ::UpdateWindow(f->hwnd);
}

void FormWindows::unload(Obj obj) {
  if (FormWindow* f = form(obj)) destroy(*f);
}

void FormWindows::refresh(Obj obj) {
  if (FormWindow* f = form(obj)) {
    ::RedrawWindow(f->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void FormWindows::move(Obj obj, float left, float top) {
  if (HolderWindow* h = holder(obj)) {
    const int oldX = scale_.pixelsX(h->left), oldY = scale_.pixelsY(h->top);
    h->left = left;
    h->top = top;
    const int x = scale_.pixelsX(left), y = scale_.pixelsY(top);
    // A move within the same pixel changes the kept twips only.
    if (x != oldX || y != oldY) {
      pump_.noteDrawing();
      ::SetWindowPos(h->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (FormWindow* f = form(obj)) {
    f->left = left;
    f->top = top;
    ::SetWindowPos(f->hwnd, nullptr, scale_.pixelsX(left), scale_.pixelsY(top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

float FormWindows::left(Obj obj) {
  if (HolderWindow* h = holder(obj)) return h->left;
  if (FormWindow* f = form(obj)) return f->left;
  return 0;
}

float FormWindows::top(Obj obj) {
  if (HolderWindow* h = holder(obj)) return h->top;
  if (FormWindow* f = form(obj)) return f->top;
  return 0;
}

float FormWindows::width(Obj obj) {
  if (HolderWindow* h = holder(obj)) return scale_.twipsX(h->widthPx);
  if (FormWindow* f = form(obj)) return f->width;
  return 0;
}

float FormWindows::height(Obj obj) {
  if (HolderWindow* h = holder(obj)) return scale_.twipsY(h->heightPx);
  if (FormWindow* f = form(obj)) return f->height;
  return 0;
}

void FormWindows::setPicture(Obj obj, int store) {
  HolderWindow* h = holder(obj);
  if (h == nullptr || store < 0 || store >= kStoreCount) return;
  h->store = store;
  const SIZE size = pictures_.size(store);
  // AutoSize: the holder takes the picture's size.
  if (size.cx != h->widthPx || size.cy != h->heightPx) {
    h->widthPx = size.cx;
    h->heightPx = size.cy;
    ::SetWindowPos(h->hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(h->hwnd, nullptr, FALSE);
  pump_.noteDrawing();
}

void FormWindows::printLine(Obj obj, const std::string& text) {
  FormWindow* f = form(obj);
  if (f == nullptr) return;
  const RECT drawn = f->drawing.print(scale_.pixelsX(f->currentX), scale_.pixelsY(f->currentY), text, f->foreColor);
  ::InvalidateRect(f->hwnd, &drawn, FALSE);
  pump_.noteDrawing();
  // Like a printed line, the position moves to the start of the next line.
  f->currentX = 0;
  f->currentY += scale_.twipsY(f->drawing.lineHeight());
}

void FormWindows::keepPixel(::HDC dc, int x, int y, ::COLORREF colour) {
  for (auto& [id, f] : forms_) {
    if (f->windowDc == dc) f->drawing.setPixel(x, y, colour);
  }
}

// ---- The window procedures ----

LRESULT CALLBACK FormWindows::formProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* f = reinterpret_cast<FormWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (f == nullptr || f->hwnd != hwnd) return ::DefWindowProcA(hwnd, msg, wp, lp);
  FormWindows& self = *f->owner;
  try {
    LRESULT result = 0;
    if (self.formMessage(*f, msg, wp, lp, result)) return result;
  } catch (...) {
    self.pump_.park(std::current_exception());
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormWindows::holderProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<FormWindows*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  const int index = ::GetDlgCtrlID(hwnd) - kHolderIdBase;
  if (self == nullptr || index < 0 || index >= kHolderCount) return ::DefWindowProcA(hwnd, msg, wp, lp);
  try {
    LRESULT result = 0;
    // A clicked holder takes the focus, as a picture box does.
    if (isButtonDown(msg)) ::SetFocus(hwnd);
    if (self->inputMessage(foto(index), msg, lp, result)) return result;
    if (self->holderMessage(hwnd, index, msg, result)) return result;
  } catch (...) {
    self->pump_.park(std::current_exception());
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

// Keys, pointer moves and buttons, the same for a form and a holder: each
// object reports its own (a holder keeps the pointer's moves over it to itself).
bool FormWindows::inputMessage(Obj id, UINT msg, LPARAM lp, LRESULT& result) {
  return deliverInput(pump_, scale_, id, msg, lp, POINT{0, 0}, result);
}

bool FormWindows::formMessage(FormWindow& f, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (inputMessage(f.id, msg, lp, result)) return true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const ::HDC dc = ::BeginPaint(f.hwnd, &ps);
      f.drawing.paint(dc, ps.rcPaint);
      ::EndPaint(f.hwnd, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // The kept drawing covers the whole window, background included.
      result = 1;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<::HDC>(wp), f.background);
      result = reinterpret_cast<LRESULT>(f.backgroundBrush);
      return true;
    case WM_TIMER:
      if (wp >= 1 && wp <= f.timers.size()) pump_.deliver(Event{f.timers[wp - 1], EventName::Timer});
      return true;
    case WM_CLOSE:
      // No form closes from outside: the saver ends through its input
      // handlers, the dialog through its button.
      return true;
    default: break;
  }
  return f.isDialog && controls_.message(f.hwnd, msg, wp, lp, result);
}

bool FormWindows::holderMessage(::HWND hwnd, int index, UINT msg, LRESULT& result) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const ::HDC dc = ::BeginPaint(hwnd, &ps);
      pictures_.paint(dc, holders_[index].store);
      ::EndPaint(hwnd, &ps);
      return true;
    }
    case WM_ERASEBKGND: result = 1; return true;
    default: return false;
  }
}

}  // namespace gribolin
