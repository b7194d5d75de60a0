// Qt 6 backend (Linux: X11 and Wayland; also Qt's offscreen platform for tests)
//
// Supports:
//  [x] ScreenMetrics: the primary screen in twips, 1440 / logical DPI twips a
//      pixel; hosted, the host's window is the screen
//  [x] forms made from their design records (forms.h): borderless ones get
//      no frame, those not in the taskbar are tool windows, a maximised one
//      fills the primary screen, black background, icon, print font; Tab
//      goes round the controls in the order of their tab indexes
//  [x] picture holders: child widgets above the drawing, taking keyboard
//      focus, keeping the exact twips given to Move, drawn at the nearest pixel
//  [x] one drawing surface for the saver window, chosen when it is made
//      (drawing_surface.h): on X11 the server keeps the drawing and the
//      pictures and composes them (x11_surface.h), and we keep no image of
//      the window; on Wayland it is a full-screen window of our own on a
//      connection of our own (wayland_surface.h), which sends only what
//      changed, the pictures included, and whose pointer and keys reach the
//      objects as the widgets would report them; elsewhere Qt paints it from
//      a kept image (qt_surface.h)
//  [x] device pixel ratios above 1 (2, 1.5, 1.25: Xft.dpi, QT_SCALE_FACTOR):
//      the program's pixels, twips and input are Qt's logical pixels; both
//      surfaces draw in the display's pixels (device_scale.h): text at its
//      resolution, pictures as whole-number copies of their pixels; hosted,
//      the host's window is taken in logical pixels
//  [x] picture stores: the 36 pictures and the icon, built into the program
//  [x] PrintLine without anti-aliasing and without background; SetPixelV
//  [x] Timer1 as a 1000 ms QTimer
//  [x] input: keys, buttons and pointer moves become the objects' events, in
//      twips relative to the object; a holder keeps the pointer moves over it
//  [x] YieldToEvents through the event gate (event_gate.h): a yield with
//      nothing pending skips Qt's event loop; paced yields sleep in it
//  [x] ShowCursor: a blank cursor over the saver's windows, counted as on Windows
//  [x] SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE): org.freedesktop.ScreenSaver
//      Inhibit/UnInhibit on the session bus where a service answers, and
//      XScreenSaverSuspend on X11, and on Wayland the compositor's idle
//      inhibitor while the saver window is shown (screen_saver_inhibit.h);
//      SPI_GETSCREENSAVEACTIVE reports our own state
//  [x] SetWindowPos(HWND_TOPMOST): stays on top, set on the existing window
//  [x] run mode: every other monitor covered by a black window of ours
//      (monitor_covers.h), covered again as monitors come, go and change;
//      its input is the saver window's, at the same place on the desktop
//  [x] Form2 and its controls (dialog_controls.h): QGroupBox, QScrollBar with
//      the keys and clicks of a Windows one, QLabel, QPushButton pressed by Enter
//  [x] the settings file in $XDG_CONFIG_HOME (or ~/.config), replaced
//      atomically (settings_path.h, atomic_file.h)
//  [x] UseHostWindow on X11: Form1 as a child window filling the host's
//      window, following its size (host_follower.h)
//  [x] SIGTERM, SIGINT and SIGHUP raise QueryUnload on the loaded forms
//      (through a pipe, inside the event dispatch: end_signals.h); unhandled,
//      they end the process; a SIGHUP ignored at start (nohup) stays ignored
//  [x] a form whose window is closed by the window manager, or on X11
//      destroyed or withdrawn by another client, and Form1 when the host's
//      window it draws in is destroyed (x11_window_watch.h), is asked to end
//      by QueryUnload; unhandled, the form unloads
// Limits:
//  - The device pixel ratio is read once, when the saver window is made: a
//    window moved to a screen of another ratio keeps the first one.
//  - The X server draws only into windows of 24- or 32-bit TrueColor with 8
//    bits a primary, on a server that takes 32-bit pixels in this machine's
//    byte order and our glyph masks' bit layout; elsewhere Qt paints.
//  - The event gate sees wake-ups only on Qt's GLib event loop (the default
//    on Linux); on another it stays open and every yield is a full pass.
//  - Wayland has no global "stays on top" for a client; compositors without
//    the idle-inhibit protocol have only the D-Bus inhibit.
//  - On Wayland our window draws the scene in logical pixels, each shown as
//    a block of the output's pixels: text is not drawn at the output's finer
//    resolution there, as it is on X11 and where Qt paints.
//  - Hosted mode needs X11.
//  - Events are delivered only inside YieldToEvents and RunEventLoop.
//  - Where Qt paints, each moved holder sends both its rectangles' pixels.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

namespace gribolin {

struct QtPlatformOptions {
  // Tests keep the process: EndProgram then throws ProgramEnded.
  bool endProcess = true;
  // For the benchmarks, which measure the plain approach beside ours: every
  // yield a full pass of Qt's event loop, and Qt painting the saver window.
  bool plainYield = false;
  bool plainDrawing = false;
  // Whether Qt may send its images to the X server over the socket rather
  // than through shared memory: not on every display (display_check.h).
  bool imagesOverSocket = true;
};

class QtPlatform final : public Platform {
 public:
  // Creates the application object; argc and argv must outlive it.
  QtPlatform(int& argc, char** argv, QtPlatformOptions options = {});
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  void SetEventSink(EventSink* sink) override;
  ScreenSize ScreenMetrics() override;
  void YieldToEvents(double waitUntil) override;
  void RunEventLoop() override;
  double Now() override;
  float SecondsSinceMidnight() override;
  void Load(const FormDesign& design) override;
  void Show(const FormDesign& design) override;
  void Unload(Obj form) override;
  void Refresh(Obj form) override;
  HWND hWnd(Obj form) override;
  HDC hDC(Obj form) override;
  void Move(Obj obj, float left, float top) override;
  float Left(Obj obj) override;
  float Top(Obj obj) override;
  float Width(Obj obj) override;
  float Height(Obj obj) override;
  void SetPicture(Obj holder, int store) override;
  void SetCurrentX(Obj form, float x) override;
  void SetCurrentY(Obj form, float y) override;
  void SetForeColor(Obj form, COLORREF colour) override;
  void PrintLine(Obj form, const std::string& text) override;
  void SetValue(Obj control, int value) override;
  void SetMin(Obj control, int value) override;
  void SetMax(Obj control, int value) override;
  int Value(Obj control) override;
  void SetCaption(Obj control, const std::string& text) override;
  void Randomize(float seed) override;
  float Rnd() override;
  std::string SettingsFilePath() override;
  IoResult OpenForOutput(const std::string& path) override;
  IoResult WriteLine(const std::string& text) override;
  IoResult CloseAll() override;
  IoResult UseHostWindow(std::uint64_t id) override;
  void ShowError(const std::string& text) override;
  [[noreturn]] void EndProgram(int status) override;
  int ShowCursor(BOOL show) override;
  BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) override;
  BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
  BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) override;

  // For tests of the backend itself: the widget behind an object, as a
  // QWidget*, or nullptr while it does not exist.
  void* widgetOf(Obj obj);
  // Whether a yield with nothing pending skips the full event-loop pass.
  bool yieldsAreGated() const;
  // The windows covering the other monitors in run mode, as QWidget*.
  std::vector<void*> monitorCovers();

  struct State;

 private:
  void formGone(Obj form);
  std::unique_ptr<State> d_;
};

}  // namespace gribolin
