#include "backends/win32/message_pump.h"

#include <cmath>

namespace gribolin {

namespace {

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

// Whether the queue holds anything PeekMessage would return.  The high word
// of GetQueueStatus is what is in the queue now, not what came since the
// last call, so no earlier call can hide a message from this one.
bool queueHoldsSomething() { return HIWORD(::GetQueueStatus(kQueueBits)) != 0; }

}  // namespace

// Our loops dispatch for as long as one of these lives.
struct MessagePump::Dispatching {
  explicit Dispatching(int& depth) : depth_(depth) { ++depth_; }
  ~Dispatching() { --depth_; }
  Dispatching(const Dispatching&) = delete;
  Dispatching& operator=(const Dispatching&) = delete;
  int& depth_;
};

MessagePump::MessagePump(bool plainYield) : plainYield_(plainYield) {
  ::QueryPerformanceFrequency(&frequency_);
  ::QueryPerformanceCounter(&started_);
  // A system that refuses our bits would answer 0, "nothing", to every
  // question: the yield then keeps to PeekMessage alone.
  ::SetLastError(ERROR_SUCCESS);
  ::GetQueueStatus(kQueueBits);
  if (::GetLastError() == ERROR_INVALID_FLAGS) plainYield_ = true;
  lastPeekTick_ = ::GetTickCount();
}

bool MessagePump::deliver(const Event& event) {
  if (sink_ == nullptr || dispatching_ == 0 || pending_) return false;
  if (!sink_->handles(event.obj, event.name)) return false;
  sink_->handle(event);
  return true;
}

void MessagePump::deliverLoad(Obj form) {
  // Not an input event: it needs no message loop.
  if (sink_ != nullptr && sink_->handles(form, EventName::Load)) sink_->handle(Event{form, EventName::Load});
}

double MessagePump::now() const {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - started_.QuadPart) / static_cast<double>(frequency_.QuadPart);
}

void MessagePump::dispatch(MSG& msg) {
  if (dialog_ == nullptr || !::IsDialogMessageA(dialog_, &msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  if (pending_) {
    std::exception_ptr e = pending_;
    pending_ = nullptr;
    std::rethrow_exception(e);
  }
}

// Takes one message from the queue and handles it; false when the queue had none.
bool MessagePump::pumpOne() {
  MSG msg;
  if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  lastPeekTick_ = ::GetTickCount();
  // Nothing of ours posts a quit; one from outside ends no window.
  if (msg.message != WM_QUIT) dispatch(msg);
  return true;
}

// Handles everything that is in the queue now.
//
// Under Wine an empty PeekMessage and GetQueueStatus each cost one round
// trip to the Wine server (both first read the X events into the queue, so
// input from the X server is seen either way), but GetQueueStatus costs
// less; on Windows it only reads the thread's queue bits, while an empty
// PeekMessage searches the queue.  So the queue is asked with
// GetQueueStatus, before the first message and after each one, and
// PeekMessage runs only when there is something to take.
void MessagePump::pumpAll() {
  if (plainYield_) {
    while (pumpOne()) {
    }
    return;
  }
  // Windows deems a program that has not called PeekMessage for five seconds
  // hung, and GetQueueStatus does not count: every three seconds at least,
  // PeekMessage runs anyway.  An extra look, never a skipped one.
  if (::GetTickCount() - lastPeekTick_ > kPeekAtLeastEveryMs) {
    while (pumpOne()) {
    }
    lastPeekTick_ = ::GetTickCount();
    return;
  }
  // After our own moves and drawing a WM_PAINT is most likely waiting:
  // PeekMessage takes it at once, without asking the queue first.
  const bool paintLikely = drawnSinceYield_;
  drawnSinceYield_ = false;
  if (paintLikely && !pumpOne()) return;
  // A bit may be set with nothing to take (WM_PAINT for a window that needs
  // none, a timer already taken): the empty PeekMessage then ends it.
  while (queueHoldsSomething() && pumpOne()) {
  }
}

void MessagePump::yield(double waitUntil) {
  const Dispatching scope(dispatching_);
  pumpAll();
  // Unpaced: done, without reading the clock.
  if (waitUntil <= 0.0) return;
  // Paced: wait in the message queue until the frame is due, dispatching
  // whatever comes meanwhile, so input still ends the saver at once.
  for (;;) {
    const double left = waitUntil - now();
    if (left <= 0.0) break;
    const auto ms = static_cast<DWORD>(std::ceil(left * 1000.0));
    ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    pumpAll();
  }
}

void MessagePump::runWhile(const std::function<bool()>& windowsLeft) {
  const Dispatching scope(dispatching_);
  MSG msg;
  while (windowsLeft()) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    dispatch(msg);
  }
}

}  // namespace gribolin
