// The saver window drawn by the X server itself.
//
// Through Qt's backing store every moved head costs a repaint of both its
// rectangles and about 60 KB of pixels over the X socket, six times a frame.
// Here the server keeps a copy of the window's drawing in a pixmap, and each
// picture once as a pixmap of its own.  A move is then a few copies inside
// the server, asked for in a few dozen bytes, and only what the program
// draws (ten pixels, a phrase) travels, as fills.  No child windows: the
// server sends nothing back when a picture moves.
//
// Nothing reaches the window until flush(): until then the canvas only notes
// which parts of the window are out of date, and where each picture is.  A
// flush then shows each such part once, each pixel from the one source that
// is on top there: a picture moved by a pixel or two is copied at its new
// place and only the strip it uncovered comes from the kept drawing, wherever
// it was in between.  All of it goes to the server in one write.
//
// Supports:
//  [x] windows whose visual is TrueColor with 8 bits each of red, green and
//      blue, at depth 24 or 32, on a server that takes 32-bit pixels in the
//      byte order of this machine (what X servers on PCs use)
//  [x] images larger than one request: sent in bands
//  [x] pictures above the drawing, composed by the server in their order
//  [x] one-colour text through a glyph mask made once per line of text
//  [x] single pixels, sent at the next flush as one point list a colour
// Limits:
//  - other visuals (8-bit colour maps, 16-bit) are refused; the caller then
//    keeps drawing through Qt.
//  - built without XCB, open() always refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace gribolin {

class X11Canvas {
 public:
  // Null when `window`'s pixels cannot be written as 0xAARRGGBB words.
  static std::unique_ptr<X11Canvas> open(xcb_connection_t* connection, std::uint32_t window, int width, int height);
  ~X11Canvas();
  X11Canvas(const X11Canvas&) = delete;
  X11Canvas& operator=(const X11Canvas&) = delete;

  // The window is now `window` (0: none for the moment), of the same visual.
  void setWindow(std::uint32_t window);
  // A new size: the kept drawing stays in the top-left corner, the rest is black.
  void resize(int width, int height);
  // Copies a rectangle of a 32-bit image (`stride` words a row) into the
  // kept drawing.
  void put(const std::uint32_t* pixels, int stride, int x, int y, int width, int height);
  // One pixel of the kept drawing, in 0xRRGGBB.
  void point(int x, int y, std::uint32_t rgb);
  // Shows a rectangle of the window again at the next flush: the kept
  // drawing, and the pictures over it (after an exposure, say).
  void show(int x, int y, int width, int height);
  // A pixmap holding a 32-bit image, made once per picture.
  std::uint32_t makePixmap(const std::uint32_t* pixels, int stride, int width, int height);
  // A picture shown above the drawing, the later ones above the earlier:
  // the server copies it from its pixmap wherever it is to show, so no
  // pixel of it travels again.  Gives the picture's number.
  int addPicture(int x, int y, int width, int height, std::uint32_t pixmap);
  void movePicture(int picture, int x, int y);
  void changePicture(int picture, int width, int height, std::uint32_t pixmap);
  // Text: its glyphs once as a mask, then each print a fill through the mask
  // in the kept drawing, in any colour, shown at once.  `bits` are rows of `bytesPerLine`
  // bytes (a multiple of four), one bit a pixel, leftmost in the lowest bit.
  // 0 when the server takes masks in another layout: the caller draws the
  // text as pixels instead.
  std::uint32_t makeMask(const std::uint8_t* bits, int bytesPerLine, int width, int height);
  void fillThroughMask(std::uint32_t mask, int x, int y, int width, int height, std::uint32_t rgb);
  // Brings the window up to date and sends what is waiting, if anything is.
  void flush();

  struct Server;
  // A rectangle from its left and top edges to past its right and bottom ones.
  struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

 private:
  X11Canvas(std::unique_ptr<Server> server, int width, int height);
  struct Picture {
    Area at;
    std::uint32_t pixmap = 0;
    Area shown;           // where the window shows it since the last flush
    bool changed = true;  // moved or given another pixmap since then
  };
  struct Point {
    int x = 0, y = 0;
    std::uint32_t pixel = 0;
  };
  void upload(std::uint32_t drawable, const std::uint32_t* pixels, int stride, int x, int y, int width, int height);
  void outOfDate(const Area& area);
  void drawPoints(std::vector<Point> points, bool intoKept, bool ontoWindow);
  void pointsIntoKept();
  void compose(const Area& area);
  std::unique_ptr<Server> server_;
  std::uint32_t kept_ = 0;  // the pixmap with the window's drawing
  int width_ = 0, height_ = 0;
  bool pending_ = false;  // requests wait in the connection's buffer
  std::vector<Picture> pictures_;
  // Parts of the window to show again at the next flush, none overlapping.
  std::vector<Area> outOfDate_;
  // Pixels drawn since the last flush, in order; the first `pointsInKept_`
  // of them are already in the kept drawing.
  std::vector<Point> points_;
  std::size_t pointsInKept_ = 0;
  // Working lists of the area arithmetic, kept to spare allocations each frame.
  std::vector<Area> scratch_[2];
};

}  // namespace gribolin
