// What the saver window draws on: it keeps the drawing (so that what a moving
// holder uncovers comes back as it was), shows it, prints phrases, sets
// pixels, and shows the holders' pictures above it.  One implementation per
// way of drawing, chosen once when the window is made (chooseSurface).
#pragma once

#include <QFont>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QStaticText>
#include <QString>
#include <memory>

#include "platform/platform.h"

class QPixmap;
class QWidget;

namespace gribolin {

class EventRelay;
class HolderWidget;
class IdleInhibitor;

// A line of text laid out once in its form's font.
struct Phrase {
  QString line;
  QStaticText text;
  QRect bounds;  // where its glyphs may be, relative to the line's top-left corner
  QFont font;
  int lineHeight = 0;  // pixels from one printed line to the next
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // The window is shown and its native window final: a surface that draws
  // into the native window itself starts doing so.
  virtual void attach() = 0;

  // The window has a new size in pixels: the drawing keeps its top-left
  // corner, and what is new is black.
  virtual void resize(QSize size) = 0;
  // One pixel of the drawing; false outside it.
  virtual bool setPixel(QPoint at, QRgb colour) = 0;
  // The phrase's glyphs in `colour`, its top-left corner at `at`; the pixels
  // between the glyphs stay as they are.
  virtual void print(const Phrase& phrase, QPoint at, QRgb colour) = 0;

  // A holder's picture, shown above the drawing where the holder is, the
  // later holders above the earlier.  The holder stays a widget for the
  // focus and input; these keep what shows in step with it.
  virtual void placePicture(HolderWidget& holder, const QPixmap& picture) = 0;
  // Moves the holder to `to`, in the window's pixels.  Its picture shows
  // there from the next flush; the widget may follow only at placeHolders().
  virtual void moveHolder(HolderWidget& holder, QPoint to) = 0;
  virtual void changePicture(HolderWidget& holder, const QPixmap& picture) = 0;
  // Qt's event loop is about to run, or input may come from elsewhere: each
  // holder's widget is where its picture shows, so that the pointer reaches
  // the holder it is seen over.
  virtual void placeHolders() = 0;

  // Qt asks for part of the window to be shown (it is new, or was covered).
  virtual void paint(const QRegion& region) = 0;
  // The end of a yield's drawing: hands on what was drawn since the last
  // time.  True when Qt's event loop must run for it to show.
  virtual bool present() = 0;
  // The whole window shown now, with everything drawn.
  virtual void refresh() = 0;
  // The end of a frame: what was drawn since the last flush is brought to
  // the display, sent together.
  virtual void flush() = 0;

  // --- A surface that shows the window itself, on a connection of its own
  // (Wayland).  Its input goes to the EventRelay given to chooseSurface;
  // the cursor and the compositor's idle inhibitor are on its window, which
  // Qt does not know.  Surfaces that draw in Qt's window keep the defaults.
  // Hides or shows the pointer's cursor over the window.
  virtual void setCursorHidden(bool) {}
  // What keeps the compositor's idle actions away from the surface's own
  // window; null where the window is Qt's.
  virtual IdleInhibitor* idleInhibitor() { return nullptr; }
  // --- end of the part for a surface with a window of its own
};

// On X11 (with `plainDrawing` off) the X server keeps the drawing, where the
// server takes our pixels; on Wayland (with `plainDrawing` off) a window of
// our own shows it, where the compositor offers one; elsewhere Qt paints it
// from a kept image.  `relay` and `form`: where the input of a window of
// the surface's own goes, as the form's.
std::unique_ptr<DrawingSurface> chooseSurface(QWidget& window, EventRelay& relay, Obj form, bool plainDrawing);

}  // namespace gribolin
