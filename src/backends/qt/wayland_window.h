// The saver window on Wayland: a full-screen window of our own, on a
// connection of our own, drawn in buffers of our own.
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
// The connection is not Qt's: through Qt's, every event the compositor
// sends (a buffer given back, a frame shown) wakes Qt's reader thread and
// then its event loop, which cost more than all our drawing.  Ours is read
// without waiting at each flush and handleInput(), and the pointer and the
// keys are handed to a WaylandInput as they come.
//
// Supports:
//  [x] wl_shm buffers in XRGB8888, at most two, made as the compositor
//      keeps them; a new one starts as a whole copy
//  [x] one commit at a time: the next waits for the compositor's frame
//      callback, so an unpaced loop does not flood the compositor; what
//      changed meanwhile is shown with the next commit
//  [x] an output scale of 2 or more: buffers at the scale, each logical
//      pixel drawn as a square block of pixels, so nothing is smoothed
//  [x] pictures above the drawing, later ones above earlier ones; one
//      surface, so a full-screen window can be shown by the compositor as it is
//  [x] input: pointer moves and buttons in logical pixels, key presses; the
//      cursor hidden over the window on request
//  [x] idle inhibit (zwp_idle_inhibit_manager_v1) where the compositor offers it
//  [x] a fractional scale (which the compositor tells rounded up): where the
//      compositor offers wp_viewporter, buffers of the output's own pixels,
//      each showing one logical pixel's colour, shown at the window's size
// Limits:
//  - one output: the first the compositor names gives the pixels and scale.
//  - a key raises KeyDown only: without a keymap there is no telling which
//    keys make text (KeyPress); any key ends the saver at KeyDown anyway.
//  - built without the Wayland client library, open() always refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gribolin {

// What the window tells of its input, in logical pixels of the window.
class WaylandInput {
 public:
  virtual ~WaylandInput() = default;
  virtual void pointerMoved(double x, double y) = 0;
  virtual void buttonPressed(double x, double y) = 0;
  virtual void buttonReleased(double x, double y) = 0;
  virtual void keyPressed() = 0;
};

struct WaylandWindowDesign {
  std::string title;
  std::string appId;
  // The kept drawing, `stride` words a row, `width` x `height` logical
  // pixels; it must stay valid until setDrawing() names another.
  const std::uint32_t* drawing = nullptr;
  int stride = 0;
  int width = 0, height = 0;
  int scale = 1;  // the output's, a whole number, until the output tells it
};

class WaylandWindow {
 public:
  // Shows the window full screen; null when there is no Wayland display,
  // or the compositor lacks shared memory or the xdg shell.
  static std::unique_ptr<WaylandWindow> open(const WaylandWindowDesign& design, WaylandInput* input);
  ~WaylandWindow();
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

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
  // Handles what the compositor sent, then sends what changed, unless the
  // compositor has not yet shown the last commit; then it goes with a later
  // flush.  Cheap when nothing changed.
  void flush();
  // Handles what the compositor sent (input included), without waiting.
  void handleInput();
  void setCursorHidden(bool hidden);
  // Holds or gives back the compositor's idle inhibitor; false where the
  // compositor has none.
  bool setIdleInhibited(bool inhibited);

  // For tests: how many commits of the window's surface were sent.
  long commits() const;

  struct Connection;

 private:
  explicit WaylandWindow(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> c_;
};

}  // namespace gribolin
