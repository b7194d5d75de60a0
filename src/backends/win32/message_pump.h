// The message pump: the only way events reach the saver's handlers (besides
// the Load handlers, which run inside Load).
#pragma once

#include <exception>
#include <functional>

#include "platform/platform.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

// Takes messages from the thread's queue and dispatches them to our window
// procedures, which hand the saver its events through deliver().  A yield
// with nothing pending is one look at the queue's status (the queue gate);
// everything in the queue when a yield starts is handled in that yield.
class MessagePump {
 public:
  // `plainYield`: every yield is the plain PeekMessage loop, without the
  // queue gate (for the benchmarks).
  explicit MessagePump(bool plainYield);
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  void setSink(EventSink* sink) { sink_ = sink; }
  // The window whose dialog keys (Tab, Enter, access keys) IsDialogMessage
  // handles, or nullptr.
  void setDialog(::HWND dialog) { dialog_ = dialog; }

  // Runs the saver's handler of `event`, if it has one, while one of our
  // loops dispatches (and no handler's exception is on its way out); true
  // when a handler ran.
  bool deliver(const Event& event);
  // The Load handler of `form`, which runs inside Load, outside any loop.
  void deliverLoad(Obj form);
  // An exception thrown inside a window procedure must not unwind through
  // Windows' own frames: the procedure parks it here, and the pump throws it
  // again once DispatchMessage has returned.
  void park(std::exception_ptr exception) { pending_ = std::move(exception); }
  // A window was moved or drawn on: a WM_PAINT is most likely waiting.
  void noteDrawing() { drawnSinceYield_ = true; }

  // A monotonic clock in seconds, the one a paced yield waits on.
  double now() const;
  // Handles everything pending; with a `waitUntil` in the future, goes on
  // handling what comes until then.
  void yield(double waitUntil);
  // Waits for messages and handles them for as long as `windowsLeft` says so.
  void runWhile(const std::function<bool()>& windowsLeft);

  bool plainYield() const { return plainYield_; }

 private:
  struct Dispatching;

  void dispatch(MSG& msg);
  bool pumpOne();
  void pumpAll();

  EventSink* sink_ = nullptr;
  ::HWND dialog_ = nullptr;
  // Events reach the sink only while one of our loops dispatches.
  int dispatching_ = 0;
  std::exception_ptr pending_;
  LARGE_INTEGER frequency_{}, started_{};
  // Every yield is the plain PeekMessage loop: asked for, or GetQueueStatus
  // refused our bits.
  bool plainYield_ = false;
  DWORD lastPeekTick_ = 0;
  // Only ever a reason to look sooner, never to look less.
  bool drawnSinceYield_ = false;
};

}  // namespace gribolin
