// SIGTERM, SIGINT and SIGHUP, as hosts, terminals and logouts send them, reach the program
// inside the event dispatch: the handler only writes the signal's number to a
// pipe, and the event loop reads it there, so the program ends in its own code.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace gribolin {

class EndSignals {
 public:
  // `taken()` runs in the event loop for each signal that came and says
  // whether someone handled it; a signal nobody handled then does what it
  // does by default.  Only one may exist at a time: the handler is the process's.
  explicit EndSignals(std::function<bool()> taken);
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void read();
  std::function<bool()> taken_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace gribolin
