// When a yield ends a frame, so that what the frame drew goes to the display
// (DrawingSurface::flush).
//
// In the paced loop each frame makes some seventy yields and one last one,
// the yield that waits for the next frame (a `waitUntil` in the future).
// Where the X server keeps the drawing, sending it at every yield costs a
// write to the socket and a wake-up of the server each time; sent at the
// frame's last yield it is one of each, and the frame still shows before
// the wait.  A loop that never waits (unpaced, or a test driving yields by
// hand) has no frame end to know of, so there every yield sends what was
// drawn before it.
#pragma once

namespace gribolin {

class FrameFlush {
 public:
  // A paced frame whose work takes longer than this sends at every yield
  // from then on, as an unpaced loop does.
  static constexpr double kLongestFrameWork = 0.1;

  // Whether a yield starting at `now` with this `waitUntil` sends the drawing.
  bool dueAt(double now, double waitUntil) const {
    return waitUntil > 0.0 || lastFrameEnd_ < 0.0 || now - lastFrameEnd_ > kLongestFrameWork;
  }
  // A yield that waited for the next frame has returned at `now`.
  void frameEnded(double now) { lastFrameEnd_ = now; }

 private:
  double lastFrameEnd_ = -1.0;
};

}  // namespace gribolin
