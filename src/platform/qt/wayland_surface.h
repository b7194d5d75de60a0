// The saver window drawn on Wayland in buffers of our own.
//
// Through Qt's shared-memory backing store each frame copies the whole
// window, 8 MB at 1920 x 1080, from the buffer the compositor last had into
// the next one, and repaints both rectangles of every moved head.  Here the
// window's own surface shows buffers of ours: a frame copies into the next
// buffer only the rectangles that changed since that buffer was last shown,
// and tells the compositor only those.  The six pictures are composed into
// the same buffers: a move copies the picture's two rectangles, what it
// uncovers comes back from the kept drawing, and the compositor is told
// one rectangle for each move.  (Pictures as subsurfaces were tried: the
// client then does less, but sway is told so many rectangles a frame that
// it repaints their bounding box, ten times the compositor's work.)
//
// The caller keeps the drawing (a 32-bit image, 0xffRRGGBB) at the window's
// size in logical pixels, and says which rectangles of it changed.
//
// Supports:
//  [x] wl_shm buffers in XRGB8888, at most three, made as the compositor
//      keeps them; a new one starts as a whole copy
//  [x] one commit at a time: the next waits for the compositor's frame
//      callback, so an unpaced loop does not flood the compositor; what
//      changed meanwhile is shown with the next commit
//  [x] an output scale of 2 or more: buffers at the scale, each logical
//      pixel drawn as a square block of pixels, so nothing is smoothed
//  [x] pictures above the drawing, later ones above earlier ones; one
//      surface, so a full-screen window can be shown by the compositor as it is
// Limits:
//  - on a fractional scale the compositor scales our nearest whole scale
//    down to the output itself.
//  - built without the Wayland client library, open() always refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QWindow;

namespace gribolin {

class WaylandSurface {
 public:
  // Null when `window` is not on Wayland, or the compositor lacks shared
  // memory.  `drawing` is the kept drawing, `stride` words a
  // row, `width` x `height` logical pixels; it must stay valid until
  // setDrawing() names another.
  static std::unique_ptr<WaylandSurface> open(QWindow* window, const std::uint32_t* drawing, int stride, int width,
                                              int height);
  ~WaylandSurface();
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;

  // The drawing is now here, of this size (after a resize of the window).
  void setDrawing(const std::uint32_t* drawing, int stride, int width, int height);
  // A rectangle of the drawing changed and is to be shown.
  void show(int x, int y, int width, int height);
  // A picture of 32-bit pixels, made once; gives its number.
  int makePicture(const std::uint32_t* pixels, int stride, int width, int height);
  // A holder of pictures above the drawing, above the holders made before
  // it, showing `picture` at (x, y); gives the holder's number.
  int addHolder(int x, int y, int picture);
  void moveHolder(int holder, int x, int y);
  void changePicture(int holder, int picture);
  // Sends what changed, unless the compositor has not yet shown the last
  // commit; then it goes with a later flush.  Cheap when nothing changed.
  void flush();

  // For tests: the whole scale the buffers are made at, the number of
  // buffers made, and how many commits of the window's surface were sent.
  int scale() const;
  int buffersMade() const;
  long commits() const;

  struct Connection;

 private:
  explicit WaylandSurface(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> c_;
};

}  // namespace gribolin
