// Qt 6 backend (Linux: X11 and Wayland; also Qt's offscreen platform for tests)
//
// Supports:
//  [x] ScreenMetrics: the primary screen in twips, 1440 / logical DPI twips a pixel
//  [x] Form1: frameless, full screen on the primary screen, no taskbar entry,
//      black, with the icon; its drawing is kept in a backing image
//  [x] picture holders: child widgets above the drawing, taking keyboard
//      focus, keeping the exact twips given to Move, drawn at the nearest pixel
//  [x] on X11 the server keeps the drawing and the pictures and composes
//      them (x11_canvas.h): a moved holder costs a few copies inside the
//      server and no pixels; the holders stay widgets for focus and input
//  [x] on Wayland the saver window is a full-screen window of our own, on a
//      connection of our own (wayland_surface.h): a frame copies and sends
//      only what changed, the pictures included; its pointer and keys reach
//      the objects as the widgets would report them (a holder under the
//      pointer takes the press and keeps the moves), and the widgets stay,
//      unseen and unmoved, for their sizes
//  [x] picture stores: the 36 pictures and the icon, built into the program
//  [x] PrintLine without anti-aliasing and without background; SetPixelV
//  [x] Timer1 as a 1000 ms QTimer
//  [x] input: keys, buttons and pointer moves become the objects' events, in
//      twips relative to the object; a holder keeps the pointer moves over it
//  [x] ShowCursor: a blank cursor over the saver's windows, counted as on Windows
//  [x] SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE): org.freedesktop.ScreenSaver
//      Inhibit/UnInhibit on the session bus where a service answers, and
//      XScreenSaverSuspend on X11, and on Wayland the compositor's idle
//      inhibitor while the saver window is shown (on our own window, or
//      wayland_idle_inhibit.h on Qt's where Qt paints it);
//      SPI_GETSCREENSAVEACTIVE reports our own state
//  [x] SetWindowPos(HWND_TOPMOST): stays on top
//  [x] Form2 and its controls: QGroupBox, QScrollBar, QLabel, QPushButton
//  [x] the settings file in $XDG_CONFIG_HOME (or ~/.config), replaced atomically
//  [x] UseHostWindow on X11: Form1 as a child window filling the host's
//      window, which is then the screen of ScreenMetrics, following its size
//  [x] SIGTERM and SIGINT raise QueryUnload on the loaded forms (through a
//      pipe, inside the event dispatch); unhandled, they end the process
// Limits:
//  - Wayland has no global "stays on top" for a client; compositors without
//    the idle-inhibit protocol have only the D-Bus inhibit.
//  - Events are delivered only inside YieldToEvents and RunEventLoop.
//  - On offscreen, and where the above cannot be had, Qt paints the window
//    from the backing image: each moved holder sends both its rectangles' pixels.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace gribolin {

struct QtPlatformOptions {
  // Tests keep the process: EndProgram then throws ProgramEnded.
  bool endProcess = true;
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
  // Whether the X server keeps and draws the saver window (x11_canvas.h).
  bool drawsThroughServer() const;

  struct State;

 private:
  std::unique_ptr<State> d_;
};

}  // namespace gribolin
