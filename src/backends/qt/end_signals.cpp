#include "backends/qt/end_signals.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "backends/qt/event_gate.h"

namespace gribolin {

namespace {

// A signal handler can reach only what is global: the pipe's two ends.
int endSignalPipe[2] = {-1, -1};
// A closed terminal or a logout sends SIGHUP; it ends the saver as cleanly as
// the host's SIGTERM or a Ctrl+C.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onEndSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  const ssize_t written = ::write(endSignalPipe[1], &number, 1);
  (void)written;
  // A readable pipe wakes no event loop by itself: the next yield must look.
  EventGate::notePending();
}

}  // namespace

EndSignals::EndSignals(std::function<bool()> taken) : taken_(std::move(taken)) {
  if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(endSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kEndSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    // Started under nohup, the program goes on ignoring a hang-up, as asked.
    if (signal == SIGHUP && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

EndSignals::~EndSignals() {
  if (notifier_ == nullptr) return;
  for (int signal : kEndSignals) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    // Only our own handlers go; an ignored hang-up stays ignored.
    if (now.sa_handler == onEndSignal) std::signal(signal, SIG_DFL);
  }
  notifier_.reset();
  ::close(endSignalPipe[0]);
  ::close(endSignalPipe[1]);
  endSignalPipe[0] = endSignalPipe[1] = -1;
}

void EndSignals::read() {
  unsigned char number = 0;
  while (::read(endSignalPipe[0], &number, 1) == 1) {
    // Nobody asked for it: the signal does what it does by default.
    if (!taken_()) {
      std::signal(number, SIG_DFL);
      std::raise(number);
    }
  }
}

}  // namespace gribolin
