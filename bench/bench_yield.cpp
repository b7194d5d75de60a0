// YieldToEvents of the Qt backend with nothing pending, on whichever Qt
// platform runs (offscreen, or xcb under a display), next to the plain
// QCoreApplication::processEvents() it is built on.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "backends/qt/qt_platform.h"
#include "scene/saver_window.h"

namespace {

gribolin::QtPlatform* platform = nullptr;

void BM_YieldToEvents(benchmark::State& st) {
  for (auto _ : st) platform->YieldToEvents(0.0);
}
BENCHMARK(BM_YieldToEvents);

void BM_PlainProcessEvents(benchmark::State& st) {
  for (auto _ : st) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
BENCHMARK(BM_PlainProcessEvents);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The saver window exists, as it does while the saver runs.
  static gribolin::QtPlatform qt(argc, argv, gribolin::QtPlatformOptions{false});
  platform = &qt;
  qt.Load(gribolin::form1Design());
  qt.Show(gribolin::form1Design());
  qt.YieldToEvents(0.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  // Skip Qt's teardown after the figures are out.
  std::_Exit(0);
}
