#include "scene/saver_window.h"

#include "scene/animation.h"
#include "scene/messages.h"
#include "scene/motion.h"
#include "scene/stars.h"
#include "scene/wrap.h"

namespace gribolin {

const FormDesign& form1Design() {
  static const FormDesign design = [] {
    FormDesign d;
    d.id = Obj::Form1;
    d.caption = "Form1";
    d.borderless = true;
    d.maximised = true;
    d.showInTaskbar = false;
    d.controlBox = false;
    d.blackBackground = true;
    d.hasIcon = true;
    d.fontName = "MS Sans Serif";
    d.fontPoints = 9.75f;
    ControlDesign timer = control(Obj::Timer1, ControlKind::Timer, Obj::Form1);
    timer.interval = 1000;
    d.controls.push_back(timer);
    struct Holder {
      float left, top, width, height;
      int picture;
    };
    // Design places and sizes in twips, and the picture each holder shows
    // until it is first animated.
    const Holder holders[kHolderCount] = {
        {9930, 330, 975, 1815, 0},    {9990, 2340, 1005, 1545, 11},  {9900, 4110, 1050, 1860, 17},
        {11370, 420, 1155, 1575, 23}, {11520, 2280, 1095, 1500, 29}, {11460, 4110, 990, 1770, 35},
    };
    for (int n = 0; n < kHolderCount; ++n) {
      ControlDesign h = control(foto(n), ControlKind::PictureHolder, Obj::Form1);
      h.left = holders[n].left;
      h.top = holders[n].top;
      h.width = holders[n].width;
      h.height = holders[n].height;
      h.picture = holders[n].picture;
      h.tabIndex = n;
      d.controls.push_back(h);
    }
    return d;
  }();
  return design;
}

SaverWindow::SaverWindow(Platform& platform, const RunOptions& options, SharedState& shared, Shutdown& shutdown)
    : platform_(platform),
      options_(options),
      shared_(shared),
      shutdown_(shutdown),
      scene_{platform, state, &shutdown.stats.yields} {}

void SaverWindow::Load() {
  setUp();
  shutdown_.stats.loopStartedAt = platform_.Now();
  nextFrameAt_ = shutdown_.stats.loopStartedAt;
  for (;;) {
    frame();
    endOfFrameYield();
    ++shutdown_.stats.frames;
    if (options_.frames && shutdown_.stats.frames >= *options_.frames) shutdown_.EndSaver();
  }
}

void SaverWindow::setUp() {
  // A host owns the cursor and the stacking of its window: hosted, the
  // set-up neither hides the one nor raises the other.
  if (!shared_.hosted) platform_.ShowCursor(FALSE);
  platform_.Randomize(options_.seed ? *options_.seed : platform_.SecondsSinceMidnight());
  for (int n = 1; n <= 1000; ++n) {
    generateStar(scene_, n);
    scene_.yield();
  }
  platform_.Refresh(Obj::Form1);
  for (int n = 0; n < kHolderCount; ++n) placeSprite(scene_, n);
  state.frameSlot = 0;
  scene_.yield();
  if (!shared_.hosted) {
    platform_.SetWindowPos(platform_.hWnd(Obj::Form1), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  platform_.Show(form1Design());
}

void SaverWindow::spritePass(int i) {
  collisionPass(scene_, i);
  ownMove(scene_, i);
  scene_.yield();
  const bool wrapWanted = edgeTest(scene_, i);
  scene_.yield();
  if (wrapWanted) landing(scene_, i);
}

void SaverWindow::frame() {
  for (int i = 0; i < kHolderCount; ++i) spritePass(i);
  animationStage(scene_);
  messageStage(scene_, shared_.tickPending);
  starStage(scene_);
}

void SaverWindow::endOfFrameYield() {
  ++shutdown_.stats.yields;
  if (options_.fps <= 0) {
    platform_.YieldToEvents();
    return;
  }
  // Paced: the frame's closing yield goes on handling events until the next
  // frame is due, so input still ends the saver at once.  A late frame
  // restarts the schedule instead of rushing to catch up.
  const double period = 1.0 / options_.fps;
  nextFrameAt_ += period;
  const double now = platform_.Now();
  if (nextFrameAt_ < now - period) nextFrameAt_ = now;
  platform_.YieldToEvents(nextFrameAt_);
}

void SaverWindow::Timer() { shared_.tickPending = static_cast<std::int16_t>(~shared_.tickPending); }

}  // namespace gribolin
