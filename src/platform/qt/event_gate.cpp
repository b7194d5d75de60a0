#include "platform/qt/event_gate.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <atomic>

namespace {

// Set by every wake-up of the event loop, cleared by the gate.  It has to be
// process-wide: the wake-up below is a plain C function with no context.
std::atomic<bool> wokenUp{false};
std::atomic<bool> wakeUpSeen{false};

}  // namespace

struct _GMainContext;

// Our definition of GLib's wake-up stands in front of GLib's own for every
// caller outside GLib (Qt among them): it notes the wake-up, then hands over
// to the real one.
extern "C" void g_main_context_wakeup(_GMainContext* context) {
  wokenUp.store(true, std::memory_order_release);
  wakeUpSeen.store(true, std::memory_order_relaxed);
  using WakeUp = void (*)(_GMainContext*);
  static const WakeUp real = reinterpret_cast<WakeUp>(dlsym(RTLD_NEXT, "g_main_context_wakeup"));
  if (real != nullptr) real(context);
}

namespace gribolin {

void EventGate::notePending() { wokenUp.store(true, std::memory_order_release); }

bool EventGate::arm() {
  wakeUpSeen.store(false);
  // A posted event must wake the loop; if we do not see it, the loop is not
  // GLib's and the gate must stay open.
  QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::None));
  armed_ = wakeUpSeen.load();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return armed_;
}

namespace {
// How much earlier than its due time the gate opens for the timer, so that
// clock readings a hair apart never make it late.
constexpr double kTimerMargin = 0.001;
}  // namespace

void EventGate::timerStarted(double now, double period) {
  timerPeriod_ = period;
  timerDue_ = now + period - kTimerMargin;
}

void EventGate::timerFired(double now) {
  timerDue_ += timerPeriod_;
  // A tick that came very late restarts the schedule, as the timer does.
  if (timerDue_ < now) timerDue_ = now + timerPeriod_ - kTimerMargin;
}

bool EventGate::mayHaveWork(double now) {
  if (!armed_) return true;
  if (wokenUp.exchange(false, std::memory_order_acq_rel)) return true;
  if (timerDue_ >= 0.0 && now >= timerDue_) return true;
  return now - lastPass_ >= kLongestClosed;
}

}  // namespace gribolin
