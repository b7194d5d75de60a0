// Ending the saver: what run mode changed in the system is put back, then
// the process ends.
#pragma once

#include "platform/platform.h"
#include "run/options.h"
#include "run/shared_state.h"

namespace gribolin {

struct RunStats {
  long long frames = 0;
  long long yields = 0;
  double loopStartedAt = -1.0;  // on the platform's clock; -1 before the first frame
};

class Shutdown {
 public:
  // With `shared`, a hosted saver's end puts nothing back, since it changed nothing.
  Shutdown(Platform& platform, const RunOptions& options, const SharedState* shared = nullptr)
      : platform_(platform), options_(options), shared_(shared) {}

  // Run mode asks for the screen-saver setting before switching it off, so
  // that the end puts back what the user had rather than forcing it on.
  void recordSaverSetting();

  // Shows the cursor, puts the screen-saver setting back and ends the process;
  // hosted, it only ends the process.
  [[noreturn]] void EndSaver();

  RunStats stats;

 private:
  Platform& platform_;
  const RunOptions& options_;
  const SharedState* shared_;
  BOOL saverWasActive_ = TRUE;
};

}  // namespace gribolin
