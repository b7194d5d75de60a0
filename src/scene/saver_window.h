// The saver window Form1: its design, the set-up of the scene, the endless
// frame loop and the one-second timer.
#pragma once

#include "platform/platform.h"
#include "run/options.h"
#include "run/shared_state.h"
#include "run/shutdown.h"
#include "scene/scene.h"

namespace gribolin {

// Form1 as designed: borderless, maximised, black, with its timer, its six
// holders and their first pictures.
const FormDesign& form1Design();

class SaverWindow {
 public:
  SaverWindow(Platform& platform, const RunOptions& options, SharedState& shared, Shutdown& shutdown);

  // Form1's Load handler: builds the scene while the window is hidden, shows
  // it and runs the frame loop.  Never returns; the process ends in EndSaver.
  [[noreturn]] void Load();

  // Timer1's handler: inverts tickPending, so two ticks with no message
  // stage between them cancel.
  void Timer();

  // One frame: every sprite's pass, the animation, the phrase, the stars.
  // The closing yield is the loop's.
  void frame();

  // The set-up alone: everything before the first frame.
  void setUp();

  SceneState state;

 private:
  void spritePass(int i);
  void endOfFrameYield();

  Platform& platform_;
  const RunOptions& options_;
  SharedState& shared_;
  Shutdown& shutdown_;
  Scene scene_;
  double nextFrameAt_ = 0.0;
};

}  // namespace gribolin
