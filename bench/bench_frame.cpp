// One frame of the scene on the fake platform, after a real set-up: what the
// saver's own code costs a frame, without any toolkit.
#include <benchmark/benchmark.h>

#include "fake_platform.h"
#include "scene/saver_window.h"

namespace {

void BM_Frame(benchmark::State& st) {
  using namespace gribolin;
  testing::FakePlatform fake;
  RunOptions options;
  options.seed = 42.0f;
  SharedState shared;
  Shutdown shutdown(fake, options);
  SaverWindow window(fake, options, shared, shutdown);
  fake.Load(form1Design());
  window.setUp();
  for (auto _ : st) {
    window.frame();
    fake.YieldToEvents(0.0);
  }
  st.counters["yields/frame"] =
      benchmark::Counter(static_cast<double>(fake.yields), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame);

}  // namespace

BENCHMARK_MAIN();
