// Plain black windows over every monitor that the saver window does not
// show on, while the saver runs on its own (not hosted, not the dialog).
//
// The saver draws on one monitor; the others would go on showing the desktop
// and whatever is open there.  Each is covered by a window of ours that is
// frameless, full screen on its monitor, off the taskbar, on top when the
// saver window is; while the saver hides the cursor, it is hidden there too.
// Monitors that come, go or change size while it runs are covered again.
//
// A cover decides nothing: the input it receives (keys, buttons, pointer
// moves) goes to the callbacks it was given, which hand it on as the saver
// window's own.  The covers are not the saver's objects and call nothing of
// the platform interface, so they never show in the trace.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <vector>

class QKeyEvent;
class QScreen;
class QWidget;

namespace gribolin {

// Where a cover's input goes.  Pointer events carry Qt's type (press,
// release, move) and the pointer's place on the desktop, in logical pixels.
struct CoverInput {
  std::function<void(const QKeyEvent& event)> key;
  std::function<void(QEvent::Type type, QPointF globalPosition)> pointer;
};

class MonitorCovers final : public QObject {
 public:
  explicit MonitorCovers(CoverInput input);
  ~MonitorCovers() override;
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Covers every screen that `saverWindow` does not overlap, and follows
  // the screens from then on.  The saver window must stay alive until stop.
  void start(QWidget* saverWindow);
  // Takes every cover away and stops following the screens.
  void stop();
  bool started() const { return saverWindow_ != nullptr; }
  // The window whose monitor is not covered, or null.
  QWidget* saverWindow() const { return saverWindow_; }

  // From now on the covers stay on top, as the saver window does; kept
  // while stopped too, for the covers made later.
  void stayOnTop();

  // For tests: the cover windows, one for each covered screen.
  std::vector<QWidget*> windows() const;

 private:
  class Cover;
  struct Covering {
    QPointer<QScreen> screen;
    Cover* window = nullptr;
  };
  // Brings the covers in line with the screens as they are now, `going`
  // (a screen on its way out) counted as gone.
  void coverAgain(const QScreen* going = nullptr);
  bool needsCover(const QScreen* screen) const;
  void watch(QScreen* screen);
  void remove(Covering& c);

  CoverInput input_;
  QPointer<QWidget> saverWindow_;
  std::vector<Covering> covers_;
  // The connections to the screens' signals live as long as this does.
  QObject* watching_ = nullptr;
  bool onTop_ = false;
};

}  // namespace gribolin
