// The forms and the picture holders as Qt widgets: each turns Qt's input
// events into the saver's events and nothing more, and each form takes its
// look (frame, taskbar entry, colours, icon, font) from its design record.
// What a form draws on is its drawing surface (drawing_surface.h).
#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/platform.h"
#include "backends/qt/drawing_surface.h"

class QKeyEvent;
class QWindow;
class QMouseEvent;

namespace gribolin {

// Twips a pixel on the primary screen: 1440 / logical DPI.
float twipsPerPixel();
int toPixels(float twips, float tpp);
QColor toQColor(COLORREF c);

// Everything a backend widget reports goes through here, so the widgets stay
// translators: they turn a Qt event into one of our events and nothing more.
class EventRelay {
 public:
  EventSink* sink = nullptr;
  // A form's window was closed from outside or is gone.
  std::function<void(Obj)> gone;
  bool deliver(Obj obj, EventName name, float x = 0, float y = 0);
  void key(Obj obj, const QKeyEvent* e);
  void mouse(Obj obj, EventName name, const QMouseEvent* e);
  void mouseAt(Obj obj, EventName name, QPointF at);
  // A form's button or pointer move at `at`, in its own pixels: what the
  // form's own mouse handlers and the other monitors' covers both report.
  void pointer(Obj form, QEvent::Type type, QPointF at);
};

// A picture holder: takes the focus and keeps the pointer's moves over it to
// itself.  Where Qt paints, it paints its picture; where the X server does
// (Qt::WA_PaintOnScreen), Qt paints nothing of it.
class HolderWidget final : public QWidget {
 public:
  HolderWidget(QWidget* parent, Obj id, EventRelay& relay);
  Obj id() const { return id_; }
  void setPicture(const QPixmap& p);
  int store = 0;            // which picture it shows
  float left = 0, top = 0;  // exact twips, as given to Move
  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  // Accepted and not passed on: the window under the holder must not see them.
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  Obj id_;
  EventRelay& relay_;
  QPixmap picture_;
};

// A form.  One that keeps a drawing (the saver window) draws on its surface,
// which keeps what a moving holder uncovers; the dialog keeps none.
class FormWidget final : public QWidget {
 public:
  FormWidget(Obj id, EventRelay& relay);
  ~FormWidget() override;
  Obj id() const { return id_; }
  float left = 0, top = 0, width = 0, height = 0;  // twips
  float currentX = 0, currentY = 0;
  QColor foreColor = Qt::black;
  QFont font;

  // Takes its frame, taskbar entry, colours, icon and font from `design`.
  // `hosted`: it is to live inside another program's window.
  void applyDesign(const FormDesign& design, bool hosted);
  // Puts it where its design says; a maximised form fills the primary
  // screen, or `host` (of `hostSize` pixels) when hosted.
  void place(const FormDesign& design, QWindow* host, QSize hostSize);
  // From now on the form keeps a drawing, on the surface chosen for it here.
  void keepDrawing(bool plainDrawing);
  // Null for a form that keeps no drawing.
  DrawingSurface* surface() const { return surface_.get(); }
  // Each phrase laid out once in the form's font (Latin-1 text).  It stays
  // where it is for as long as the form lives.
  const Phrase& phrase(const std::string& line);
  // Hands what was drawn since the last yield on; true when Qt must then run
  // its event loop to paint it.
  bool present() { return surface_ != nullptr && surface_->present(); }
  // The form is shown and its native window final.
  void shown() {
    if (surface_ != nullptr) surface_->attach();
  }
  // Shows the whole form now, with everything drawn.
  void refresh();
  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Qt would take Tab and Shift+Tab to move the focus before they reach
  // keyPressEvent.  Where the program takes the form's keys (the saver
  // window, holders included: they ask their window), they are keys like any
  // other; the dialog keeps them for moving between its controls.
  bool focusNextPrevChild(bool next) override;
  // A close asked for by the window manager is not left to Qt, which would
  // only hide the window and leave the program running unseen.
  void closeEvent(QCloseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  Obj id_;
  EventRelay& relay_;
  std::unique_ptr<DrawingSurface> surface_;
  // Node by node, so that a phrase never moves.
  std::unordered_map<std::string, Phrase> phrases_;
  // The saver prints one line again and again: the last one is found again
  // without hashing it.
  const std::string* lastLine_ = nullptr;
  const Phrase* lastPhrase_ = nullptr;
};

}  // namespace gribolin
