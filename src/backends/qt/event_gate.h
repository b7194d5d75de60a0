// Tells, in a few nanoseconds and without a system call, whether the Qt event
// loop may have anything to do, so that a yield with nothing pending costs
// next to nothing instead of a full pass through the event loop.
//
// Everything that makes an event pending for the saver wakes the main thread's
// event loop: an event posted to it (paint requests included), input read from
// the window system, a reply from another thread.  On Qt's GLib event loop
// (the default on Linux, for xcb, Wayland and offscreen alike) every such wake
// goes through g_main_context_wakeup, which this unit sees.  Timers do not
// wake the loop, so the gate also opens when Timer1 is due, and in any case
// after a short while, for the toolkit's own timers.
//
// The gate checks at start that it really sees wake-ups; where it does not
// (another event loop), it stays open and every yield makes a full pass.
//
// The paced loop's wait for the next frame can then also go without the event
// loop: a plain sleep that any wake-up of the loop ends at once.  A full pass
// still runs at least every kLongestQuiet, for the toolkit's own timers.
#pragma once

namespace gribolin {

class EventGate {
 public:
  // Longest time without a full pass, for timers of the toolkit's own.
  static constexpr double kLongestClosed = 0.002;
  // The same while the loop sleeps between frames.
  static constexpr double kLongestQuiet = 0.1;

  // Checks that posting an event is seen; returns whether the gate works.
  bool arm();
  bool armed() const { return armed_; }

  // True when the event loop may have work at time `now` (seconds).
  bool mayHaveWork(double now);
  // A full pass of the event loop has just run at `now`.
  void passed(double now) { lastPass_ = lastFullPass_ = now; }
  // The saver's timer was started at `now` with `period` seconds, or has
  // just fired.  The gate follows the timer's own schedule (each time one
  // period after the last), opening a little early to be sure.
  void timerStarted(double now, double period);
  void timerFired(double now);

  // How long from `now` the loop may sleep, up to `most` seconds, with no
  // pass of the event loop: 0 when a pass is due first.
  double quietFor(double now, double most) const;
  // Sleeps up to `seconds`, or until the event loop is woken: true when woken.
  // A pass is due at once after a wake-up.
  bool sleepQuietly(double seconds);
  // A quiet sleep ended at `now`: no pass is due for the toolkit's timers
  // until kLongestQuiet after the last full one.
  void sleptUntil(double now) { lastPass_ = now; }
  // A full pass starts at `now`, and handles the wake-ups seen so far.
  void passStarts(double now);

  // Marks work as pending; safe to call from a signal handler.
  static void notePending();

 private:
  bool armed_ = false;
  double lastPass_ = -1.0;
  double lastFullPass_ = -1.0;
  double timerDue_ = -1.0;
  double timerPeriod_ = 0.0;
};

}  // namespace gribolin
