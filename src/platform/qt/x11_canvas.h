// The saver window drawn by the X server itself.
//
// Through Qt's backing store every moved head costs a repaint of both its
// rectangles and about 60 KB of pixels over the X socket, six times a frame.
// Here the server keeps a copy of the window's drawing in a pixmap, and each
// picture once as a pixmap of its own.  A move is then a few copies inside
// the server, asked for in a few dozen bytes, and only what the program
// draws (ten pixels, a phrase) travels as pixels.  No child windows: the
// server sends nothing back when a picture moves.
//
// Supports:
//  [x] windows whose visual is TrueColor with 8 bits each of red, green and
//      blue, at depth 24 or 32, on a server that takes 32-bit pixels in the
//      byte order of this machine (what X servers on PCs use)
//  [x] images larger than one request: sent in bands
//  [x] pictures above the drawing, composed by the server in their order
//  [x] one-colour text through a glyph mask made once per line of text
// Limits:
//  - other visuals (8-bit colour maps, 16-bit) are refused; the caller then
//    keeps drawing through Qt.
//  - built without XCB, open() always refuses.
#pragma once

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
  // kept drawing.  Nothing shows until show().
  void put(const std::uint32_t* pixels, int stride, int x, int y, int width, int height);
  // Shows a rectangle of the window: the kept drawing, and the pictures over it.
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
  // Sends what is waiting, if anything is.
  void flush();

  struct Server;

 private:
  X11Canvas(std::unique_ptr<Server> server, int width, int height);
  struct Picture {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t pixmap = 0;
  };
  void upload(std::uint32_t drawable, const std::uint32_t* pixels, int stride, int x, int y, int width, int height);
  std::unique_ptr<Server> server_;
  std::uint32_t kept_ = 0;  // the pixmap with the window's drawing
  int width_ = 0, height_ = 0;
  bool pending_ = false;
  std::vector<Picture> pictures_;
};

}  // namespace gribolin
