// What one check of the message queue costs on Win32 (run under Wine or on
// Windows), with nothing pending: the candidate calls one by one, and the
// backend's YieldToEvents, ours and the plain PeekMessage loop.  The saver
// window is loaded and shown, with its timer, as while the saver runs.
//
//   bench_win32_yield [CALLS_PER_BATCH [BATCHES]]
//
// Prints one line per call: the median and the lowest time of one call over
// the batches, in microseconds.  Timed with QueryPerformanceCounter around
// each batch, so the clock's own cost is spread over the batch.
//
// Our headers come before <windows.h>: their constants share names with its macros.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "backends/win32/win32_platform.h"
#include "scene/saver_window.h"

#include "backends/win32/windows_api.h"
#include <mmsystem.h>

namespace {

int callsPerBatch = 200;
int batches = 31;
double ticksPerMicrosecond = 1.0;
// Messages that arrive during a batch (a timer tick, the window manager's)
// are dispatched, so that every check after them finds the queue empty again.
int dispatchedDuringRun = 0;

void drain() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++dispatchedDuringRun;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

struct Candidate {
  const char* name;
  std::function<void()> call;
  std::vector<double> perCall;
};
std::vector<Candidate> candidates;

void add(const char* name, std::function<void()> call) { candidates.push_back(Candidate{name, std::move(call), {}}); }

// The candidates take turns, one batch each, so that the machine's slower
// and faster moments fall on all of them alike.
void measureAll() {
  for (int b = 0; b < batches; ++b) {
    for (Candidate& c : candidates) {
      drain();
      LARGE_INTEGER start, end;
      ::QueryPerformanceCounter(&start);
      for (int i = 0; i < callsPerBatch; ++i) c.call();
      ::QueryPerformanceCounter(&end);
      c.perCall.push_back(static_cast<double>(end.QuadPart - start.QuadPart) / ticksPerMicrosecond / callsPerBatch);
    }
  }
  for (Candidate& c : candidates) {
    std::sort(c.perCall.begin(), c.perCall.end());
    std::printf("%-66s median %8.3f us   lowest %8.3f us\n", c.name, c.perCall[c.perCall.size() / 2],
                c.perCall.front());
  }
  std::fflush(stdout);
}

// A message that came anyway is handled, as a real loop would.
void peekRemoveAndDispatch(UINT flags) {
  MSG msg;
  if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | flags)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) callsPerBatch = std::max(1, std::atoi(argv[1]));
  if (argc > 2) batches = std::max(1, std::atoi(argv[2]));
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;

  gribolin::Win32Platform platform(gribolin::Win32PlatformOptions{false});
  gribolin::Platform& p = platform;
  p.Load(gribolin::form1Design());
  p.Show(gribolin::form1Design());
  // The window's first paint and the window manager's messages come and go.
  p.YieldToEvents(p.Now() + 0.5);
  const auto form = static_cast<::HWND>(platform.windowOf(gribolin::Obj::Form1));

  std::printf("%d calls a batch, median of %d batches, nothing pending\n", callsPerBatch, batches);
  add("QueryPerformanceCounter", [] {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
  });
  add("GetTickCount", [] { ::GetTickCount(); });
  add("timeGetTime", [] { ::timeGetTime(); });
  add("GetInputState()", [] { ::GetInputState(); });
  add("GetQueueStatus(QS_ALLINPUT)", [] { ::GetQueueStatus(QS_ALLINPUT); });
  add("GetQueueStatus(QS_ALLINPUT | QS_ALLPOSTMESSAGE)", [] { ::GetQueueStatus(QS_ALLINPUT | QS_ALLPOSTMESSAGE); });
  add("GetQueueStatus(QS_KEY | QS_MOUSE)", [] { ::GetQueueStatus(QS_KEY | QS_MOUSE); });
  add("PeekMessage(PM_NOREMOVE)", [] {
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  });
  add("PeekMessage(PM_NOREMOVE | PM_NOYIELD)", [] {
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
  });
  add("PeekMessage(PM_REMOVE)", [] { peekRemoveAndDispatch(0); });
  add("PeekMessage(PM_REMOVE | PM_NOYIELD)", [] { peekRemoveAndDispatch(PM_NOYIELD); });
  add("MsgWaitForMultipleObjectsEx(0, NULL, 0, QS_ALLINPUT, INPUTAVAILABLE)",
      [] { ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE); });
  add("GetUpdateRect(Form1) (is a paint due?)", [form] { ::GetUpdateRect(form, nullptr, FALSE); });
  add("GdiFlush", [] { ::GdiFlush(); });
  // While the saver runs, a yield mostly follows some drawing on the window:
  // under Wine an idle check then also sends the drawn pixels to the X server.
  const auto dc = reinterpret_cast<::HDC>(p.hDC(gribolin::Obj::Form1));
  int n = 0;
  add("SetPixelV on Form1's DC", [dc, &n] {
    ++n;
    ::SetPixelV(dc, n % 200, 5, RGB(n & 255, 0, 0));
  });
  add("SetPixelV on Form1's DC, then PeekMessage(PM_REMOVE)", [dc, &n] {
    ++n;
    ::SetPixelV(dc, n % 200, 5, RGB(n & 255, 0, 0));
    peekRemoveAndDispatch(0);
  });
  add("SetPixelV on Form1's DC, then GetQueueStatus(QS_ALLINPUT)", [dc, &n] {
    ++n;
    ::SetPixelV(dc, n % 200, 5, RGB(n & 255, 0, 0));
    ::GetQueueStatus(QS_ALLINPUT);
  });
  add("YieldToEvents() (ours)", [&p] { p.YieldToEvents(); });
  add("plain loop: PeekMessage(PM_REMOVE) until empty", [] { drain(); });
  // Only the candidates whose name holds the third argument, if given.
  if (argc > 3) {
    std::vector<Candidate> chosen;
    for (Candidate& c : candidates) {
      if (std::strstr(c.name, argv[3]) != nullptr) chosen.push_back(c);
    }
    candidates = chosen;
  }
  measureAll();
  std::printf("messages that arrived during the runs: %d\n", dispatchedDuringRun);
  std::fflush(stdout);
  // No teardown after the figures: the windows go with the process.
  std::_Exit(0);
}
