#include "backends/qt/event_gate.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

// Set by every wake-up of the event loop, cleared by the gate.  It has to be
// process-wide: the wake-up below is a plain C function with no context.
std::atomic<bool> wokenUp{false};
std::atomic<bool> wakeUpSeen{false};
// While the loop sleeps quietly, a wake-up also writes here to end the sleep.
std::atomic<bool> sleeping{false};
int sleepEnder = -1;

void wake() {
  wokenUp.store(true, std::memory_order_seq_cst);
  if (sleeping.load(std::memory_order_seq_cst) && sleepEnder >= 0) {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(sleepEnder, &one, sizeof one);
    (void)written;
  }
}

}  // namespace

struct _GMainContext;

// Our definition of GLib's wake-up stands in front of GLib's own for every
// caller outside GLib (Qt among them): it notes the wake-up, then hands over
// to the real one.
extern "C" void g_main_context_wakeup(_GMainContext* context) {
  wake();
  wakeUpSeen.store(true, std::memory_order_relaxed);
  using WakeUp = void (*)(_GMainContext*);
  static const WakeUp real = reinterpret_cast<WakeUp>(dlsym(RTLD_NEXT, "g_main_context_wakeup"));
  if (real != nullptr) real(context);
}

namespace gribolin {

// Writes to an eventfd only: safe in a signal handler.
void EventGate::notePending() { wake(); }

bool EventGate::arm() {
  if (sleepEnder < 0) sleepEnder = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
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

double EventGate::quietFor(double now, double most) const {
  if (!armed_ || sleepEnder < 0 || wokenUp.load(std::memory_order_acquire)) return 0.0;
  double quiet = std::min(most, lastFullPass_ + kLongestQuiet - now);
  if (timerDue_ >= 0.0) quiet = std::min(quiet, timerDue_ - now);
  return std::max(0.0, quiet);
}

void EventGate::passStarts(double now) {
  wokenUp.store(false, std::memory_order_release);
  passed(now);
}

bool EventGate::sleepQuietly(double seconds) {
  sleeping.store(true, std::memory_order_seq_cst);
  bool woken = wokenUp.load(std::memory_order_seq_cst);
  if (!woken && seconds > 0.0) {
    pollfd ender{sleepEnder, POLLIN, 0};
    const auto nanoseconds = static_cast<long long>(seconds * 1e9);
    const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    woken = ::ppoll(&ender, 1, &timeout, nullptr) > 0;
  }
  sleeping.store(false, std::memory_order_seq_cst);
  std::uint64_t count = 0;
  if (woken) {
    const ssize_t read = ::read(sleepEnder, &count, sizeof count);
    (void)read;
  }
  return woken;
}

}  // namespace gribolin
