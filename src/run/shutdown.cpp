/*
 * Keeps the system's screen-saver setting as it was before the run and, at the end, puts it back
 * with the cursor, prints the optional statistics and ends the process. recordSaverSetting must
 * run before the setting is switched off, or the end would restore the switched-off state.
 */
#include "run/shutdown.h"

#include <cstdio>
#include <cstdlib>

namespace gribolin {

void Shutdown::recordSaverSetting() {
  BOOL active = TRUE;
  // A failed query counts as enabled, so the end then switches the saver on.
  if (platform_.SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) == FALSE) active = TRUE;
  saverWasActive_ = active != FALSE ? TRUE : FALSE;
}

void Shutdown::EndSaver() {
  const bool hosted = shared_ != nullptr && shared_->hosted;
  if (!hosted) {
    platform_.ShowCursor(TRUE);
    platform_.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(saverWasActive_), nullptr, 0);
  }
  if (options_.stats) {
    // With no loop started the time is 0, and the next line's guard avoids dividing by it.
    const double seconds = stats.loopStartedAt < 0 ? 0.0 : platform_.Now() - stats.loopStartedAt;
    const double fps = seconds > 0 ? static_cast<double>(stats.frames) / seconds : 0.0;
    std::fprintf(stderr, "gribolin: frames=%lld seconds=%.3f fps=%.1f yields=%lld\n", stats.frames, seconds, fps,
                 stats.yields);
    std::fflush(stderr);
  }
  platform_.EndProgram(0);
  // Every platform ends the process or throws; this line is never reached.
  std::abort();
}

}  // namespace gribolin
