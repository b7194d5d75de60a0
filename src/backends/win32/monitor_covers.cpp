#include "backends/win32/monitor_covers.h"

#include <exception>

#include "backends/win32/input_messages.h"

namespace gribolin {

namespace {

constexpr char kCoverClass[] = "GribolinCover";
// The name the covers show to tools that list windows.
constexpr char kCoverName[] = "gribolin";
// Posted to the watcher: the covers are placed again in the next yield.
constexpr UINT kCoverAgain = WM_APP + 1;
// The watcher's timer: Wine changes its monitors when the X server's change,
// but tells no window; so the list is also looked at once a second, and
// the covers placed again only when it differs.
constexpr UINT_PTR kLookAgainTimer = 1;
constexpr UINT kLookAgainMs = 1000;
// Windows' HWND_TOPMOST: in this namespace that macro's cast would name our
// own HWND type.
const ::HWND kTopmost = reinterpret_cast<::HWND>(static_cast<INT_PTR>(-1));

MonitorRect windowRect(::HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return MonitorRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

MonitorCovers::MonitorCovers(HINSTANCE instance, MessagePump& pump, const ScreenScale& scale, MonitorList& monitors)
    : instance_(instance), pump_(pump), scale_(scale), monitors_(monitors) {
  WNDCLASSEXA c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = proc;
  c.hInstance = instance_;
  // No class cursor: over a cover the pointer is hidden from the first
  // moment, before and besides ShowCursor (WM_SETCURSOR below).
  c.hCursor = nullptr;
  c.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  c.lpszClassName = kCoverClass;
  // Without the class there are no covers; the saver still runs on the
  // primary monitor, which matters more than the others.
  classRegistered_ = ::RegisterClassExA(&c) != 0;
}

MonitorCovers::~MonitorCovers() {
  remove();
  if (classRegistered_) ::UnregisterClassA(kCoverClass, instance_);
}

void MonitorCovers::cover(::HWND saver, Obj form) {
  remove();
  if (!classRegistered_ || saver == nullptr) return;
  saver_ = saver;
  form_ = form;
  watcher_ =
      ::CreateWindowExA(WS_EX_TOOLWINDOW, kCoverClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, this);
  if (watcher_ != nullptr) ::SetTimer(watcher_, kLookAgainTimer, kLookAgainMs, nullptr);
  recover();
}

void MonitorCovers::show() {
  shown_ = true;
  for (::HWND c : covers_) ::ShowWindow(c, SW_SHOWNOACTIVATE);
}

void MonitorCovers::raise() {
  for (::HWND c : covers_) {
    ::SetWindowPos(c, kTopmost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void MonitorCovers::remove() {
  for (::HWND c : covers_) ::DestroyWindow(c);
  covers_.clear();
  if (watcher_ != nullptr) {
    ::KillTimer(watcher_, kLookAgainTimer);
    ::DestroyWindow(watcher_);
  }
  watcher_ = nullptr;
  saver_ = nullptr;
  shown_ = false;
}

void MonitorCovers::recover() {
  if (saver_ == nullptr) return;
  seen_ = monitors_.monitors();
  const std::vector<MonitorRect> parts = bareParts(seen_, windowRect(saver_));
  // Fewer parts than covers: the surplus goes.
  while (covers_.size() > parts.size()) {
    ::DestroyWindow(covers_.back());
    covers_.pop_back();
  }
  const UINT showing = shown_ ? SWP_SHOWWINDOW : 0;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const MonitorRect& p = parts[n];
    if (n < covers_.size()) {
      ::SetWindowPos(covers_[n], kTopmost, p.left, p.top, p.right - p.left, p.bottom - p.top, SWP_NOACTIVATE | showing);
      continue;
    }
    const ::HWND c = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCoverClass, kCoverName,
                                       WS_POPUP | (shown_ ? WS_VISIBLE : 0), p.left, p.top, p.right - p.left,
                                       p.bottom - p.top, nullptr, nullptr, instance_, this);
    // A cover that cannot be made leaves its part bare; the others still stand.
    if (c != nullptr) covers_.push_back(c);
  }
}

LRESULT CALLBACK MonitorCovers::proc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<MonitorCovers*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(hwnd, msg, wp, lp);
  try {
    LRESULT result = 0;
    if (self->message(hwnd, msg, wp, lp, result)) return result;
  } catch (...) {
    self->pump_.park(std::current_exception());
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

bool MonitorCovers::message(::HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  result = 0;
  if (hwnd == watcher_) {
    // Monitors added, removed, resized or moved: every top-level window
    // hears it, hidden ones too.
    if (msg == WM_DISPLAYCHANGE || msg == kCoverAgain) {
      recover();
      return true;
    }
    if (msg == WM_TIMER) {
      if (monitors_.monitors() != seen_) recover();
      return true;
    }
    return false;
  }
  switch (msg) {
    case WM_SETCURSOR:
      ::SetCursor(nullptr);
      result = TRUE;
      return true;
    case WM_MOUSEACTIVATE:
      // A click on a cover is the saver window's click: the focus stays there.
      result = MA_NOACTIVATE;
      return true;
    case WM_DPICHANGED:
      // A monitor's scale changed: the system's suggested size would keep the
      // cover's size in points, not its monitor.  Placed again after this
      // message, not inside it, since that may destroy this very window.
      if (watcher_ != nullptr) ::PostMessageA(watcher_, kCoverAgain, 0, 0);
      return true;
    case WM_CLOSE:
      // A cover goes with the saver window, never by itself.
      return true;
    default: break;
  }
  if (saver_ == nullptr) return false;
  // Where this cover's client area starts in the saver window's.
  POINT origin{0, 0};
  ::MapWindowPoints(hwnd, saver_, &origin, 1);
  return deliverInput(pump_, scale_, form_, msg, lp, origin, result);
}

}  // namespace gribolin
