// Our headers come before <windows.h>: their constants share names with its
// macros.  Below it, Windows' own types are written ::HWND, ::HDC.
#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>

#include "platform/random.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_messages.h"

#include "platform/win32/windows_api.h"
#include <mmsystem.h>

namespace gribolin {

namespace {

constexpr char kFormClass[] = "GribolinForm";
constexpr char kHolderClass[] = "GribolinHolder";
constexpr UINT_PTR kTimer1Id = 1;
// Form2's controls; the button is IDOK, so that Enter presses it.
constexpr int kFrameId = 101;
constexpr int kBarId = 102;
constexpr int kLabelId = 103;
constexpr int kHolderIdBase = 1000;
// What GetQueueStatus is asked about before a yield takes messages: every
// kind PeekMessage returns.  Spelt out rather than QS_ALLINPUT, whose value
// grows with newer headers (QS_TOUCH, QS_POINTER), and Windows 7 refuses a
// bit it does not know: the call would then say "nothing" forever.
// QS_ALLPOSTMESSAGE as well as QS_POSTMESSAGE: the latter may be cleared by a
// filtered PeekMessage while posted messages remain.
constexpr UINT kQueueBits = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_RAWINPUT | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE |
                            QS_TIMER | QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;
// Windows deems a program hung after five seconds without PeekMessage.
constexpr DWORD kPeekAtLeastEveryMs = 3000;

int toPixels(float twips, float tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

::HWND realWindow(HWND h) { return reinterpret_cast<::HWND>(h); }

// What the fault handler puts back.  Plain globals: the handler runs when
// nothing else can be trusted.
bool g_saverSettingRecorded = false;
UINT g_saverSettingFound = 1;

// Under Wine the setting is the X server's, and a change is sent to the
// server only with the next request that waits for an answer: when the
// process ends right after it, the change is lost.  Reading the setting back
// is such a request.  On Windows it costs one call.
void confirmSaverSetting() {
  BOOL active = 0;
  ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
}

// The filter that was there before ours (the C run time's), which still
// gets its turn.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS* fault) {
  restoreSystemAfterFault();
  if (g_previousFilter != nullptr) return g_previousFilter(fault);
  // The system's own error report follows.
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void onTerminate() {
  restoreSystemAfterFault();
  std::abort();
}

// One form: Form1 (the saver window) or Form2 (the dialog).
struct FormWindow {
  Win32Platform::State* state = nullptr;
  Obj id = Obj::Form1;
  ::HWND hwnd = nullptr;
  // Form1 keeps its own window DC (CS_OWNDC), and a memory DC holding
  // everything drawn on it, which WM_PAINT copies to the screen.
  ::HDC windowDc = nullptr;
  ::HDC memoryDc = nullptr;
  HBITMAP memoryBitmap = nullptr;
  HGDIOBJ memoryOldBitmap = nullptr;
  HFONT font = nullptr;
  HGDIOBJ memoryOldFont = nullptr;
  HICON icon = nullptr;
  int lineHeightPx = 0;
  // The dialog's control that had the focus when the dialog was last left.
  ::HWND lastFocus = nullptr;
  float left = 0, top = 0, width = 0, height = 0;  // twips
  float currentX = 0, currentY = 0;
  ::COLORREF foreColor = 0;
};

// One picture holder: a child window of Form1 showing a picture store.
struct HolderWindow {
  ::HWND hwnd = nullptr;
  float left = 0, top = 0;  // exact twips, as given to Move
  int store = 0;
  int widthPx = 0, heightPx = 0;
};

}  // namespace

struct Win32Platform::State {
  explicit State(Win32PlatformOptions o) : options(o) {}

  Win32PlatformOptions options;
  HINSTANCE instance = nullptr;
  EventSink* sink = nullptr;
  // Events reach the sink only while one of our message loops dispatches.
  int dispatching = 0;
  // A handler's exception must not unwind through Windows' own frames: it is
  // kept here and thrown again once DispatchMessage has returned.
  std::exception_ptr pending;
  std::map<Obj, std::unique_ptr<FormWindow>> forms;
  std::array<HolderWindow, kHolderCount> holders{};
  std::array<HBITMAP, kStoreCount> pictures{};
  std::array<SIZE, kStoreCount> pictureSizes{};
  ::HDC pictureDc = nullptr;
  ::HWND frame1 = nullptr, barra = nullptr, label1 = nullptr, command1 = nullptr;
  int barValue = 0, barMin = 0, barMax = 0, barSmall = 1, barLarge = 1;
  RandomGenerator random;
  Win32TextFile file;
  LARGE_INTEGER frequency{}, started{};
  float tppX = 15.0f, tppY = 15.0f;
  int dpiY = 96;
  bool timerPeriodSet = false;
  // Every yield is the plain PeekMessage loop (GRIBOLIN_PLAIN_YIELD, for the
  // benchmarks), or GetQueueStatus refused our bits.
  bool plainYield = false;
  DWORD lastPeekTick = 0;
  // We moved or drew on a window since the last yield; only ever a reason
  // to look sooner, never to look less.
  bool invalidatedSinceYield = false;

  FormWindow* form(Obj o) {
    auto it = forms.find(o);
    return it == forms.end() ? nullptr : it->second.get();
  }
  HolderWindow* holder(Obj o) {
    if (!isHolder(o)) return nullptr;
    HolderWindow& h = holders[holderIndex(o)];
    return h.hwnd != nullptr ? &h : nullptr;
  }

  bool deliver(Obj obj, EventName name, float x = 0, float y = 0) {
    if (sink == nullptr || dispatching == 0 || pending) return false;
    if (!sink->handles(obj, name)) return false;
    sink->handle(Event{obj, name, x, y});
    return true;
  }
  bool inputMessage(Obj id, UINT msg, LPARAM lp, LRESULT& result);
  void deliverMouse(Obj obj, EventName name, LPARAM lp) {
    const float x = static_cast<float>(static_cast<short>(LOWORD(lp))) * tppX;
    const float y = static_cast<float>(static_cast<short>(HIWORD(lp))) * tppY;
    deliver(obj, name, x, y);
  }

  void dispatch(MSG& msg) {
    FormWindow* dialog = form(Obj::Form2);
    if (dialog == nullptr || !::IsDialogMessageA(dialog->hwnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (pending) {
      std::exception_ptr e = pending;
      pending = nullptr;
      std::rethrow_exception(e);
    }
  }
  // Takes one message from the queue and handles it; false when the queue
  // had none.
  bool pumpOne() {
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    lastPeekTick = ::GetTickCount();
    // Nothing of ours posts a quit; one from outside ends no window.
    if (msg.message != WM_QUIT) dispatch(msg);
    return true;
  }
  // Whether the queue holds anything PeekMessage would return.  The high
  // word of GetQueueStatus is what is in the queue now, not what came since
  // the last call, so no earlier call can hide a message from this one.
  bool queueHoldsSomething() const { return HIWORD(::GetQueueStatus(kQueueBits)) != 0; }
  // Handles everything that is in the queue now.
  //
  // Under Wine an empty PeekMessage and GetQueueStatus each cost one round
  // trip to the Wine server (both first read the X events into the queue,
  // so input from the X server is seen either way), but GetQueueStatus
  // costs less; on Windows it only reads the thread's queue bits, while an
  // empty PeekMessage searches the queue.  So the queue is asked with
  // GetQueueStatus, before the first message and after each one, and
  // PeekMessage runs only when there is something to take.
  void pumpAll() {
    if (plainYield) {
      while (pumpOne()) {
      }
      return;
    }
    // Windows deems a program that has not called PeekMessage for five
    // seconds hung, and GetQueueStatus does not count: every three seconds
    // at least, PeekMessage runs anyway.  An extra look, never a skipped one.
    if (::GetTickCount() - lastPeekTick > kPeekAtLeastEveryMs) {
      while (pumpOne()) {
      }
      lastPeekTick = ::GetTickCount();
      return;
    }
    // After our own moves and drawing a WM_PAINT is most likely waiting:
    // PeekMessage takes it at once, without asking the queue first.
    const bool paintLikely = invalidatedSinceYield;
    invalidatedSinceYield = false;
    if (paintLikely && !pumpOne()) return;
    // A bit may be set with nothing to take (WM_PAINT for a window that
    // needs none, a timer already taken): the empty PeekMessage then ends it.
    while (queueHoldsSomething() && pumpOne()) {
    }
  }

  [[noreturn]] void fatal(const std::string& what, DWORD error);

  void loadPictures();
  void buildSaverWindow(FormWindow& f, const FormDesign& d);
  void buildDialog(FormWindow& f, const FormDesign& d);
  void destroyForm(FormWindow& f);
  void applyBar();
  void scroll(int code, int thumb);

  bool formMessage(FormWindow& f, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  bool holderMessage(::HWND hwnd, int index, UINT msg, LPARAM lp, LRESULT& result);
};

namespace {

LRESULT CALLBACK formProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* f = reinterpret_cast<FormWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (f == nullptr || f->hwnd != hwnd) return ::DefWindowProcA(hwnd, msg, wp, lp);
  Win32Platform::State* s = f->state;
  try {
    LRESULT result = 0;
    if (s->formMessage(*f, msg, wp, lp, result)) return result;
  } catch (...) {
    s->pending = std::current_exception();
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK holderProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* s = reinterpret_cast<Win32Platform::State*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  const int index = ::GetDlgCtrlID(hwnd) - kHolderIdBase;
  if (s == nullptr || index < 0 || index >= kHolderCount) return ::DefWindowProcA(hwnd, msg, wp, lp);
  try {
    LRESULT result = 0;
    if (s->holderMessage(hwnd, index, msg, lp, result)) return result;
  } catch (...) {
    s->pending = std::current_exception();
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

bool isButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_XBUTTONDOWN;
}
bool isButtonUp(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP || msg == WM_XBUTTONUP;
}

}  // namespace

void restoreSystemAfterFault() {
  // ShowCursor counts: show until the count says the cursor is visible,
  // with a bound in case the system keeps refusing.
  for (int i = 0; i < 64 && ::ShowCursor(TRUE) < 0; ++i) {
  }
  if (g_saverSettingRecorded) {
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, g_saverSettingFound, nullptr, 0);
    confirmSaverSetting();
  }
}

void Win32Platform::State::fatal(const std::string& what, DWORD error) {
  // As after any fault: the system is put back before the report.
  restoreSystemAfterFault();
  tellUser("gribolin: " + what + ": " + systemMessage(error));
  if (!options.endProcess) throw ProgramEnded{1};
  ::ExitProcess(1);
}

// Keys, pointer moves and buttons, the same for a form and a holder: each object
// reports its own (a holder keeps the pointer's moves over it to itself).
bool Win32Platform::State::inputMessage(Obj id, UINT msg, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      deliver(id, EventName::KeyDown);
      return true;
    case WM_CHAR:
      deliver(id, EventName::KeyPress);
      return true;
    case WM_SYSCHAR:
      // Alt+letter is a key press like any other, not a menu call (and no beep).
      return true;
    case WM_MOUSEMOVE:
      deliverMouse(id, EventName::MouseMove, lp);
      return true;
    default: break;
  }
  if (isButtonDown(msg)) {
    deliverMouse(id, EventName::MouseDown, lp);
    result = msg == WM_XBUTTONDOWN ? TRUE : 0;
    return true;
  }
  if (isButtonUp(msg)) {
    deliverMouse(id, EventName::MouseUp, lp);
    deliver(id, EventName::Click);
    result = msg == WM_XBUTTONUP ? TRUE : 0;
    return true;
  }
  return false;
}

bool Win32Platform::State::formMessage(FormWindow& f, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  const Obj id = f.id;
  result = 0;
  if (inputMessage(id, msg, lp, result)) return true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const ::HDC dc = ::BeginPaint(f.hwnd, &ps);
      if (f.memoryDc != nullptr) {
        const RECT& r = ps.rcPaint;
        ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, f.memoryDc, r.left, r.top, SRCCOPY);
      }
      ::EndPaint(f.hwnd, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // Form1's memory DC covers the whole window; the dialog gets the
      // system's dialog colour.
      if (f.memoryDc == nullptr) {
        RECT r;
        ::GetClientRect(f.hwnd, &r);
        ::FillRect(reinterpret_cast<::HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      }
      result = 1;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<::HDC>(wp), ::GetSysColor(COLOR_BTNFACE));
      result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      return true;
    case WM_TIMER:
      if (wp == kTimer1Id) deliver(Obj::Timer1, EventName::Timer);
      return true;
    case WM_CLOSE:
      // Neither form closes from outside: the saver ends through its input
      // handlers, the dialog through its button.
      return true;
    // IsDialogMessage asks the window for its default button and, for an
    // access key on the frame, to move the focus to the next control: a
    // dialog's own window procedure would answer these.
    case DM_GETDEFID:
      if (id != Obj::Form2) return false;
      result = MAKELRESULT(IDOK, DC_HASDEFID);
      return true;
    case WM_ACTIVATE:
      // Coming back to the dialog, the focus returns to the control that had
      // it (at first the button), not to the dialog itself.
      if (id != Obj::Form2) return false;
      if (LOWORD(wp) == WA_INACTIVE) {
        const ::HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(f.hwnd, focus)) f.lastFocus = focus;
      } else {
        const bool known = f.lastFocus != nullptr && ::IsWindow(f.lastFocus);
        ::SetFocus(known ? f.lastFocus : (command1 != nullptr ? command1 : f.hwnd));
      }
      return true;
    case WM_NEXTDLGCTL:
      if (id != Obj::Form2) return false;
      if (LOWORD(lp) != 0) {
        ::SetFocus(reinterpret_cast<::HWND>(wp));
      } else {
        ::SetFocus(::GetNextDlgTabItem(f.hwnd, ::GetFocus(), wp != 0));
      }
      return true;
    case WM_COMMAND:
      if (id == Obj::Form2 && LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) {
        // The handler may unload this form: nothing of it is touched after.
        deliver(Obj::command1, EventName::Click);
        return true;
      }
      return false;
    case WM_HSCROLL:
      if (reinterpret_cast<::HWND>(lp) == barra && barra != nullptr) {
        scroll(LOWORD(wp), HIWORD(wp));
        return true;
      }
      return false;
    default: break;
  }
  return false;
}

bool Win32Platform::State::holderMessage(::HWND hwnd, int index, UINT msg, LPARAM lp, LRESULT& result) {
  HolderWindow& h = holders[index];
  const Obj id = foto(index);
  result = 0;
  // A clicked holder takes the focus, as a picture box does.
  if (isButtonDown(msg)) ::SetFocus(hwnd);
  if (inputMessage(id, msg, lp, result)) return true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const ::HDC dc = ::BeginPaint(hwnd, &ps);
      const HGDIOBJ old = ::SelectObject(pictureDc, pictures[h.store]);
      ::BitBlt(dc, 0, 0, h.widthPx, h.heightPx, pictureDc, 0, 0, SRCCOPY);
      ::SelectObject(pictureDc, old);
      ::EndPaint(hwnd, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      result = 1;
      return true;
    default: break;
  }
  return false;
}

Win32Platform::Win32Platform(Win32PlatformOptions options) : d_(std::make_unique<State>(options)) {
  d_->instance = ::GetModuleHandleA(nullptr);
  ::QueryPerformanceFrequency(&d_->frequency);
  ::QueryPerformanceCounter(&d_->started);
  // The paced frame loop waits for a few milliseconds at a time; the
  // system's default tick of about 15.6 ms would make those waits uneven.
  d_->timerPeriodSet = ::timeBeginPeriod(1) == TIMERR_NOERROR;
  // GRIBOLIN_PLAIN_YIELD is for the benchmarks only: every yield is then the
  // plain PeekMessage loop, so that the two can be compared.
  d_->plainYield = ::GetEnvironmentVariableA("GRIBOLIN_PLAIN_YIELD", nullptr, 0) != 0;
  // A system that refuses our bits would answer 0, "nothing", to every
  // question: the yield then keeps to PeekMessage alone.
  ::SetLastError(ERROR_SUCCESS);
  ::GetQueueStatus(kQueueBits);
  if (::GetLastError() == ERROR_INVALID_FLAGS) d_->plainYield = true;
  d_->lastPeekTick = ::GetTickCount();

  // The screen's DPI is read once: a process that does not declare itself
  // DPI-aware is always told the same value.
  const ::HDC screen = ::GetDC(nullptr);
  const int dpiX = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int dpiY = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  d_->tppX = static_cast<float>(1440.0 / (dpiX > 0 ? dpiX : 96));
  d_->tppY = static_cast<float>(1440.0 / (dpiY > 0 ? dpiY : 96));
  d_->dpiY = dpiY > 0 ? dpiY : 96;

  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  // Form1's hDC must stay valid for as long as the window lives.
  form.style = CS_OWNDC;
  form.lpfnWndProc = formProc;
  form.hInstance = d_->instance;
  form.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClass;
  WNDCLASSEXA holder{};
  holder.cbSize = sizeof holder;
  holder.lpfnWndProc = holderProc;
  holder.hInstance = d_->instance;
  holder.hCursor = form.hCursor;
  holder.lpszClassName = kHolderClass;
  if (::RegisterClassExA(&form) == 0 || ::RegisterClassExA(&holder) == 0) {
    d_->fatal("the window classes could not be registered", ::GetLastError());
  }
}

Win32Platform::~Win32Platform() {
  while (!d_->forms.empty()) d_->destroyForm(*d_->forms.begin()->second);
  for (HBITMAP& b : d_->pictures) {
    if (b != nullptr) ::DeleteObject(b);
    b = nullptr;
  }
  if (d_->pictureDc != nullptr) ::DeleteDC(d_->pictureDc);
  ::UnregisterClassA(kFormClass, d_->instance);
  ::UnregisterClassA(kHolderClass, d_->instance);
  if (d_->timerPeriodSet) ::timeEndPeriod(1);
}

void* Win32Platform::windowOf(Obj obj) {
  if (FormWindow* f = d_->form(obj)) return f->hwnd;
  if (HolderWindow* h = d_->holder(obj)) return h->hwnd;
  switch (obj) {
    case Obj::Frame1: return d_->frame1;
    case Obj::barra: return d_->barra;
    case Obj::Label1: return d_->label1;
    case Obj::command1: return d_->command1;
    default: return nullptr;
  }
}

void* Win32Platform::memoryDcOf(Obj form) {
  FormWindow* f = d_->form(form);
  return f != nullptr ? f->memoryDc : nullptr;
}

void Win32Platform::SetEventSink(EventSink* sink) { d_->sink = sink; }

ScreenSize Win32Platform::ScreenMetrics() {
  const int cx = ::GetSystemMetrics(SM_CXSCREEN);
  const int cy = ::GetSystemMetrics(SM_CYSCREEN);
  return ScreenSize{static_cast<float>(cx) * d_->tppX, static_cast<float>(cy) * d_->tppY, d_->tppX, d_->tppY};
}

void Win32Platform::YieldToEvents(double waitUntil) {
  ++d_->dispatching;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{d_->dispatching};
  d_->pumpAll();
  // Unpaced: done, without reading the clock.
  if (waitUntil <= 0.0) return;
  // Paced: wait in the message queue until the frame is due, dispatching
  // whatever comes meanwhile, so input still ends the saver at once.
  for (;;) {
    const double left = waitUntil - Now();
    if (left <= 0.0) break;
    const DWORD ms = static_cast<DWORD>(std::ceil(left * 1000.0));
    ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    d_->pumpAll();
  }
}

void Win32Platform::RunEventLoop() {
  ++d_->dispatching;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{d_->dispatching};
  MSG msg;
  while (!d_->forms.empty()) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    d_->dispatch(msg);
  }
}

double Win32Platform::Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - d_->started.QuadPart) / static_cast<double>(d_->frequency.QuadPart);
}

float Win32Platform::SecondsSinceMidnight() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  const long ms = ((t.wHour * 60L + t.wMinute) * 60L + t.wSecond) * 1000L + t.wMilliseconds;
  return static_cast<float>(ms) / 1000.0f;
}

void Win32Platform::State::loadPictures() {
  if (pictures[0] != nullptr) return;
  for (int n = 0; n < kStoreCount; ++n) {
    const auto id = static_cast<WORD>(GRIBOLIN_PICTURE_FIRST + n);
    pictures[n] = static_cast<HBITMAP>(::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (pictures[n] == nullptr) fatal("picture " + std::to_string(n) + " is missing from the program", ::GetLastError());
    BITMAP info{};
    ::GetObjectA(pictures[n], sizeof info, &info);
    pictureSizes[n] = SIZE{info.bmWidth, info.bmHeight};
  }
  pictureDc = ::CreateCompatibleDC(nullptr);
}

void Win32Platform::State::buildSaverWindow(FormWindow& f, const FormDesign& d) {
  loadPictures();
  const int cx = ::GetSystemMetrics(SM_CXSCREEN);
  const int cy = ::GetSystemMetrics(SM_CYSCREEN);
  // A pop-up has no border or title bar; a tool window has no taskbar
  // button; the holders are drawn over the window's drawing, not under it.
  f.hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, kFormClass, d.caption.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0, cx, cy,
                             nullptr, nullptr, instance, &f);
  if (f.hwnd == nullptr) fatal("the saver window could not be created", ::GetLastError());
  if (d.hasIcon) {
    f.icon = ::LoadIconA(instance, MAKEINTRESOURCEA(GRIBOLIN_ICON));
    if (f.icon != nullptr) {
      ::SendMessageA(f.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(f.icon));
      ::SendMessageA(f.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(f.icon));
    }
  }
  f.windowDc = ::GetDC(f.hwnd);
  f.memoryDc = ::CreateCompatibleDC(f.windowDc);
  f.memoryBitmap = ::CreateCompatibleBitmap(f.windowDc, cx, cy);
  if (f.memoryDc == nullptr || f.memoryBitmap == nullptr) fatal("no memory for the saver's drawing", ::GetLastError());
  f.memoryOldBitmap = ::SelectObject(f.memoryDc, f.memoryBitmap);
  ::PatBlt(f.memoryDc, 0, 0, cx, cy, BLACKNESS);

  // The font's size in points becomes pixels at the screen's DPI, as the
  // forms' run time does it: 9.75 pt is 13 pixels at 96 DPI.
  const int heightPx = static_cast<int>(std::lround(static_cast<double>(d.fontPoints) * dpiY / 72.0));
  f.font = ::CreateFontA(-heightPx, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, d.fontName.c_str());
  if (f.font != nullptr) f.memoryOldFont = ::SelectObject(f.memoryDc, f.font);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(f.memoryDc, &tm);
  f.lineHeightPx = tm.tmHeight + tm.tmExternalLeading;
  // Text draws its glyphs only, over whatever is there.
  ::SetBkMode(f.memoryDc, TRANSPARENT);

  f.left = 0;
  f.top = 0;
  f.width = static_cast<float>(cx) * tppX;
  f.height = static_cast<float>(cy) * tppY;

  for (const ControlDesign& c : d.controls) {
    if (c.kind == ControlKind::Timer) {
      // Enabled from the moment the window exists: ticks may come during the set-up.
      ::SetTimer(f.hwnd, kTimer1Id, static_cast<UINT>(c.interval), nullptr);
    } else if (c.kind == ControlKind::PictureHolder && isHolder(c.id)) {
      const int n = holderIndex(c.id);
      HolderWindow& h = holders[n];
      h.store = std::clamp(c.picture, 0, kStoreCount - 1);
      h.widthPx = pictureSizes[h.store].cx;
      h.heightPx = pictureSizes[h.store].cy;
      h.left = c.left;
      h.top = c.top;
      // Overlapping holders must not paint over each other's pictures.
      h.hwnd = ::CreateWindowExA(0, kHolderClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, toPixels(c.left, tppX),
                                 toPixels(c.top, tppY), h.widthPx, h.heightPx, f.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHolderIdBase + n)), instance, this);
      if (h.hwnd == nullptr) fatal("a picture holder could not be created", ::GetLastError());
    }
  }
}

void Win32Platform::State::buildDialog(FormWindow& f, const FormDesign& d) {
  f.left = d.left;
  f.top = d.top;
  f.width = d.width;
  f.height = d.height;
  // No border, no title bar and so no system menu; no taskbar button.  Not
  // WS_CLIPCHILDREN: the group box paints only its frame, and the dialog's
  // background must show inside it.
  f.hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, kFormClass, d.caption.c_str(), WS_POPUP,
                             toPixels(d.left, tppX), toPixels(d.top, tppY), toPixels(d.width, tppX),
                             toPixels(d.height, tppY), nullptr, nullptr, instance, &f);
  if (f.hwnd == nullptr) fatal("the settings dialog could not be created", ::GetLastError());
  const auto dialogFont = reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT));
  std::map<Obj, std::pair<float, float>> origin{{Obj::Form2, {0.0f, 0.0f}}};
  for (const ControlDesign& c : d.controls) {
    // Windows dialogs keep their controls side by side, a group box
    // included; a control inside the frame is placed at the frame's offset.
    const auto o = origin.count(c.container) != 0 ? origin[c.container] : std::make_pair(0.0f, 0.0f);
    const float left = o.first + c.left;
    const float top = o.second + c.top;
    const int x = toPixels(left, tppX), y = toPixels(top, tppY);
    const int w = toPixels(c.width, tppX), h = toPixels(c.height, tppY);
    const auto make = [&](const char* cls, DWORD style, int id) {
      const ::HWND hwnd = ::CreateWindowExA(0, cls, c.caption.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, f.hwnd,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      if (hwnd == nullptr) fatal("a control of the settings dialog could not be created", ::GetLastError());
      ::SendMessageA(hwnd, WM_SETFONT, dialogFont, FALSE);
      return hwnd;
    };
    switch (c.kind) {
      case ControlKind::Frame:
        // Its access key moves the focus to the next control, the scroll bar.
        frame1 = make("BUTTON", BS_GROUPBOX | WS_GROUP, kFrameId);
        origin[c.id] = {left, top};
        break;
      case ControlKind::ScrollBar:
        barra = make("SCROLLBAR", SBS_HORZ | WS_TABSTOP, kBarId);
        barMin = c.min;
        barMax = c.max;
        barValue = std::clamp(c.value, std::min(c.min, c.max), std::max(c.min, c.max));
        barSmall = c.smallChange;
        barLarge = c.largeChange;
        applyBar();
        break;
      case ControlKind::Label:
        label1 = make("STATIC", SS_CENTER | (c.border ? WS_BORDER : 0), kLabelId);
        break;
      case ControlKind::Button:
        command1 = make("BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
        break;
      default: break;
    }
  }
}

void Win32Platform::State::destroyForm(FormWindow& f) {
  const Obj id = f.id;
  if (f.hwnd != nullptr) {
    ::KillTimer(f.hwnd, kTimer1Id);
    // Messages during the destruction must not reach a form being taken apart.
    ::SetWindowLongPtrA(f.hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(f.hwnd);
  }
  if (f.memoryDc != nullptr) {
    if (f.memoryOldFont != nullptr) ::SelectObject(f.memoryDc, f.memoryOldFont);
    ::SelectObject(f.memoryDc, f.memoryOldBitmap);
    ::DeleteDC(f.memoryDc);
  }
  if (f.memoryBitmap != nullptr) ::DeleteObject(f.memoryBitmap);
  if (f.font != nullptr) ::DeleteObject(f.font);
  if (id == Obj::Form1) {
    for (HolderWindow& h : holders) h = HolderWindow{};
  } else {
    frame1 = barra = label1 = command1 = nullptr;
  }
  forms.erase(id);
}

void Win32Platform::Load(const FormDesign& design) {
  if (d_->form(design.id) != nullptr) return;
  auto owned = std::make_unique<FormWindow>();
  FormWindow& f = *owned;
  f.state = d_.get();
  f.id = design.id;
  d_->forms[design.id] = std::move(owned);
  if (design.id == Obj::Form1) {
    d_->buildSaverWindow(f, design);
  } else {
    d_->buildDialog(f, design);
  }
  // The Load handler runs here, before Load returns; it is not an input
  // event and needs no message loop.
  if (d_->sink != nullptr && d_->sink->handles(design.id, EventName::Load)) {
    d_->sink->handle(Event{design.id, EventName::Load});
  }
}

void Win32Platform::Show(const FormDesign& design) {
  Load(design);
  FormWindow* f = d_->form(design.id);
  if (f == nullptr) return;
  ::ShowWindow(f->hwnd, SW_SHOW);
  ::SetForegroundWindow(f->hwnd);
  // The saver window takes the keys itself; the dialog opens with its
  // button focused, first in the tab order.
  ::SetFocus(design.id == Obj::Form2 && d_->command1 != nullptr ? d_->command1 : f->hwnd);
  ::UpdateWindow(f->hwnd);
}

void Win32Platform::Unload(Obj form) {
  if (FormWindow* f = d_->form(form)) d_->destroyForm(*f);
}

void Win32Platform::Refresh(Obj form) {
  if (FormWindow* f = d_->form(form)) {
    ::RedrawWindow(f->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

HWND Win32Platform::hWnd(Obj form) {
  FormWindow* f = d_->form(form);
  return f != nullptr ? reinterpret_cast<HWND>(f->hwnd) : nullptr;
}

HDC Win32Platform::hDC(Obj form) {
  FormWindow* f = d_->form(form);
  if (f == nullptr) return nullptr;
  // The dialog has no kept DC of its own making; its class DC serves.
  if (f->windowDc == nullptr) f->windowDc = ::GetDC(f->hwnd);
  return reinterpret_cast<HDC>(f->windowDc);
}

void Win32Platform::Move(Obj obj, float left, float top) {
  if (HolderWindow* h = d_->holder(obj)) {
    const int oldX = toPixels(h->left, d_->tppX), oldY = toPixels(h->top, d_->tppY);
    h->left = left;
    h->top = top;
    const int x = toPixels(left, d_->tppX), y = toPixels(top, d_->tppY);
    // A move within the same pixel changes the kept twips only.
    if (x != oldX || y != oldY) {
      d_->invalidatedSinceYield = true;
      ::SetWindowPos(h->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (FormWindow* f = d_->form(obj)) {
    f->left = left;
    f->top = top;
    ::SetWindowPos(f->hwnd, nullptr, toPixels(left, d_->tppX), toPixels(top, d_->tppY), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

float Win32Platform::Left(Obj obj) {
  if (HolderWindow* h = d_->holder(obj)) return h->left;
  if (FormWindow* f = d_->form(obj)) return f->left;
  return 0;
}

float Win32Platform::Top(Obj obj) {
  if (HolderWindow* h = d_->holder(obj)) return h->top;
  if (FormWindow* f = d_->form(obj)) return f->top;
  return 0;
}

float Win32Platform::Width(Obj obj) {
  if (HolderWindow* h = d_->holder(obj)) return static_cast<float>(h->widthPx) * d_->tppX;
  if (FormWindow* f = d_->form(obj)) return f->width;
  return 0;
}

float Win32Platform::Height(Obj obj) {
  if (HolderWindow* h = d_->holder(obj)) return static_cast<float>(h->heightPx) * d_->tppY;
  if (FormWindow* f = d_->form(obj)) return f->height;
  return 0;
}

void Win32Platform::SetPicture(Obj holder, int store) {
  HolderWindow* h = d_->holder(holder);
  if (h == nullptr || store < 0 || store >= kStoreCount) return;
  h->store = store;
  const SIZE size = d_->pictureSizes[store];
  // AutoSize: the holder takes the picture's size.
  if (size.cx != h->widthPx || size.cy != h->heightPx) {
    h->widthPx = size.cx;
    h->heightPx = size.cy;
    ::SetWindowPos(h->hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(h->hwnd, nullptr, FALSE);
  d_->invalidatedSinceYield = true;
}

void Win32Platform::SetCurrentX(Obj form, float x) {
  if (FormWindow* f = d_->form(form)) f->currentX = x;
}

void Win32Platform::SetCurrentY(Obj form, float y) {
  if (FormWindow* f = d_->form(form)) f->currentY = y;
}

void Win32Platform::SetForeColor(Obj form, COLORREF colour) {
  // Both are 0x00BBGGRR.
  if (FormWindow* f = d_->form(form)) f->foreColor = static_cast<::COLORREF>(colour);
}

void Win32Platform::PrintLine(Obj form, const std::string& text) {
  FormWindow* f = d_->form(form);
  if (f == nullptr || f->memoryDc == nullptr) return;
  const int x = toPixels(f->currentX, d_->tppX);
  const int y = toPixels(f->currentY, d_->tppY);
  const int length = static_cast<int>(text.size());
  ::SetTextColor(f->memoryDc, f->foreColor);
  ::TextOutA(f->memoryDc, x, y, text.data(), length);
  SIZE extent{};
  ::GetTextExtentPoint32A(f->memoryDc, text.data(), length, &extent);
  // A glyph may reach a pixel or two past its advance: those show too.
  RECT drawn{x - 2, y, x + extent.cx + 2, y + std::max<LONG>(extent.cy, f->lineHeightPx)};
  ::InvalidateRect(f->hwnd, &drawn, FALSE);
  d_->invalidatedSinceYield = true;
  // Like a printed line, the position moves to the start of the next line.
  f->currentX = 0;
  f->currentY += static_cast<float>(f->lineHeightPx) * d_->tppY;
}

void Win32Platform::State::applyBar() {
  if (barra == nullptr) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  si.nMin = std::min(barMin, barMax);
  si.nMax = std::max(barMin, barMax);
  si.nPos = barValue;
  ::SetScrollInfo(barra, SB_CTL, &si, TRUE);
}

void Win32Platform::State::scroll(int code, int thumb) {
  int value = barValue;
  switch (code) {
    case SB_LINELEFT: value -= barSmall; break;
    case SB_LINERIGHT: value += barSmall; break;
    case SB_PAGELEFT: value -= barLarge; break;
    case SB_PAGERIGHT: value += barLarge; break;
    case SB_LEFT: value = barMin; break;
    case SB_RIGHT: value = barMax; break;
    // A dragged thumb counts when it is let go, not while it moves.
    case SB_THUMBPOSITION: value = thumb; break;
    default: return;
  }
  value = std::clamp(value, std::min(barMin, barMax), std::max(barMin, barMax));
  const bool changed = value != barValue;
  barValue = value;
  // Also after a drag back to the same value: the thumb returns to it.
  applyBar();
  if (changed) deliver(Obj::barra, EventName::Change);
}

// The programmatic changes raise no Change: only the user's do.
void Win32Platform::SetValue(Obj control, int value) {
  if (control != Obj::barra) return;
  d_->barValue = std::clamp(value, d_->barMin, std::max(d_->barMin, d_->barMax));
  d_->applyBar();
}

void Win32Platform::SetMin(Obj control, int value) {
  if (control != Obj::barra) return;
  d_->barMin = value;
  d_->barValue = std::clamp(d_->barValue, d_->barMin, std::max(d_->barMin, d_->barMax));
  d_->applyBar();
}

void Win32Platform::SetMax(Obj control, int value) {
  if (control != Obj::barra) return;
  d_->barMax = value;
  d_->barValue = std::clamp(d_->barValue, std::min(d_->barMin, d_->barMax), d_->barMax);
  d_->applyBar();
}

int Win32Platform::Value(Obj control) { return control == Obj::barra ? d_->barValue : 0; }

void Win32Platform::SetCaption(Obj control, const std::string& text) {
  ::HWND target = nullptr;
  if (control == Obj::Label1) target = d_->label1;
  if (control == Obj::Frame1) target = d_->frame1;
  if (control == Obj::command1) target = d_->command1;
  if (target != nullptr) ::SetWindowTextA(target, text.c_str());
}

void Win32Platform::Randomize(float seed) { d_->random.seed(seed); }
float Win32Platform::Rnd() { return d_->random.next(); }

std::string Win32Platform::SettingsFilePath() { return "c:\\windows\\gribolin.ini"; }

IoResult Win32Platform::OpenForOutput(const std::string& path) { return d_->file.open(path); }
IoResult Win32Platform::WriteLine(const std::string& text) { return d_->file.writeLine(text); }
IoResult Win32Platform::CloseAll() { return d_->file.close(); }

void Win32Platform::ShowError(const std::string& text) { tellUser("gribolin: " + text); }

void Win32Platform::EndProgram(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!d_->options.endProcess) throw ProgramEnded{status};
  if (d_->timerPeriodSet) ::timeEndPeriod(1);
  // At once: no handler, timer or window code runs after this.
  ::ExitProcess(static_cast<UINT>(status));
}

int Win32Platform::ShowCursor(BOOL show) { return ::ShowCursor(show); }

BOOL Win32Platform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) {
  if (action == SPI_SETSCREENSAVEACTIVE && param == 0 && !g_saverSettingRecorded) {
    // Run mode is switching the screen saver off: from here on a fault puts
    // back the setting found now, and shows the cursor.
    BOOL active = 1;
    if (::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) == 0) active = 1;
    g_saverSettingFound = active != 0 ? 1 : 0;
    g_saverSettingRecorded = true;
    g_previousFilter = ::SetUnhandledExceptionFilter(onUnhandledFault);
    std::set_terminate(onTerminate);
  }
  const BOOL result = ::SystemParametersInfoA(action, param, pvParam, winIni);
  if (action == SPI_SETSCREENSAVEACTIVE) confirmSaverSetting();
  return result;
}

BOOL Win32Platform::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Our HWND_TOPMOST has Windows' value, (HWND)-1, so every handle passes as it is.
  return ::SetWindowPos(realWindow(hwnd), realWindow(insertAfter), x, y, cx, cy, flags);
}

BOOL Win32Platform::SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  const auto real = reinterpret_cast<::HDC>(hdc);
  const BOOL result = ::SetPixelV(real, x, y, static_cast<::COLORREF>(colour));
  // The kept drawing gets the pixel too, so a repaint shows it again.
  for (auto& [id, f] : d_->forms) {
    if (f->windowDc == real && f->memoryDc != nullptr) ::SetPixelV(f->memoryDc, x, y, static_cast<::COLORREF>(colour));
  }
  return result;
}

}  // namespace gribolin
