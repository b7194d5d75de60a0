// The services the saver relies on, in one interface and in the saver's own
// vocabulary: forms, picture holders, picture stores, a timer, dialog
// controls, text printing, screen metrics, random numbers, a text file and
// the event yield.  The four Windows functions keep their Windows names,
// argument lists and constants, so the saver's code reads the same on every
// backend.
//
// Nothing in this folder names a Qt or Windows type.  The Win32 backend must
// include this header before <windows.h>: our constants share their names with
// the macros there, and with this order both compile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gribolin {

// ---- Windows-shaped types and constants, as the saver's code uses them ----
using BOOL = int;
using UINT = unsigned int;
using COLORREF = std::uint32_t;  // 0x00BBGGRR, as on Windows
struct WindowHandleTag;
struct DrawingHandleTag;
using HWND = WindowHandleTag*;
using HDC = DrawingHandleTag*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 16;
inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 17;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// ---- Objects and events ----

// Every object that the saver names.  Forms and controls share one list, so
// that an event, a move or a trace line can name any of them.
enum class Obj : std::uint8_t {
  Form1,
  Form2,
  foto0,
  foto1,
  foto2,
  foto3,
  foto4,
  foto5,
  Timer1,
  Frame1,
  barra,
  Label1,
  command1,
};

inline constexpr int kHolderCount = 6;
inline constexpr int kStoreCount = 36;

constexpr Obj foto(int n) { return static_cast<Obj>(static_cast<int>(Obj::foto0) + n); }
constexpr bool isHolder(Obj o) { return o >= Obj::foto0 && o <= Obj::foto5; }
constexpr int holderIndex(Obj o) { return static_cast<int>(o) - static_cast<int>(Obj::foto0); }
const char* objName(Obj o);

enum class EventName : std::uint8_t {
  Load,
  KeyDown,
  KeyPress,
  MouseDown,
  MouseUp,
  Click,
  MouseMove,
  Timer,
  Change,
  // The system or a screen-saver host asks the program to end (on Linux:
  // SIGTERM, SIGINT or SIGHUP), raised on each loaded form; or a form's
  // window is closed or gone by someone else's doing (on Linux: a window
  // manager's close, a window destroyed or withdrawn by another client, the
  // host's window destroyed), raised on that form.  A platform without such
  // requests never raises it; one that no form handles takes the platform's
  // own way: the signal's default action, or the form unloads.
  QueryUnload,
};
const char* eventNameText(EventName e);
constexpr bool isMouseEvent(EventName e) {
  return e == EventName::MouseDown || e == EventName::MouseUp || e == EventName::MouseMove;
}

// One event of one object.  Mouse events carry the pointer in twips,
// relative to the object.
struct Event {
  Obj obj;
  EventName name;
  float x = 0.0f;
  float y = 0.0f;
};

// The program's side of event delivery.  The platform asks `handles` first
// and delivers only what the program has a handler for; that is also the
// moment the trace records the event.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual bool handles(Obj obj, EventName name) const = 0;
  virtual void handle(const Event& event) = 0;
};

// ---- Design values: what a form and its controls look like when loaded ----

enum class ControlKind : std::uint8_t { PictureHolder, Timer, Frame, ScrollBar, Label, Button };

struct ControlDesign {
  Obj id = Obj::Form1;
  ControlKind kind = ControlKind::Label;
  Obj container = Obj::Form1;  // a form, or Frame1 for the controls inside it
  // Twips, relative to the container.
  float left = 0, top = 0, width = 0, height = 0;
  std::string caption;  // "&" marks the access key
  int tabIndex = -1;    // -1: takes no focus
  int min = 0, max = 0, value = 0;
  int smallChange = 1, largeChange = 1;
  int picture = -1;  // holders: the store whose picture shows first
  int interval = 0;  // timers: milliseconds
  bool border = false;
  bool centred = false;
};

// A control with its kind, container, place and size (twips), caption and tab index.
ControlDesign control(Obj id, ControlKind kind, Obj container, float left = 0, float top = 0, float width = 0,
                      float height = 0, std::string caption = {}, int tabIndex = -1);

struct FormDesign {
  Obj id = Obj::Form1;
  std::string caption;
  float left = 0, top = 0, width = 0, height = 0;  // twips
  bool borderless = true;
  bool maximised = false;
  bool showInTaskbar = false;
  bool controlBox = false;
  bool blackBackground = false;  // otherwise the platform's dialog colours
  bool hasIcon = false;
  std::string fontName;  // empty: the platform's dialog font
  float fontPoints = 0;
  std::vector<ControlDesign> controls;
};

// ---- Results ----

struct ScreenSize {
  float width;   // twips
  float height;  // twips
  float twipsPerPixelX;
  float twipsPerPixelY;
};

struct IoResult {
  bool ok = true;
  std::string reason;  // why it failed, in words a user can act on
};

// Thrown by EndProgram on platforms built for tests, in place of ending the
// process, so a test can run the saver's real shutdown path to its end.
struct ProgramEnded {
  int status;
};

// ---- The platform ----

class Platform {
 public:
  virtual ~Platform() = default;

  // Events reach `sink` only inside YieldToEvents, or inside RunEventLoop.
  virtual void SetEventSink(EventSink* sink) = 0;

  virtual ScreenSize ScreenMetrics() = 0;

  // Dispatches every pending event and returns.  With a `waitUntil` in the
  // future (seconds on the Now() clock) it goes on dispatching events as they
  // come until that time; a handler that ends the program ends it at once.
  virtual void YieldToEvents(double waitUntil = 0.0) = 0;

  // Waits for events and dispatches them until no window is left.
  virtual void RunEventLoop() = 0;

  // A monotonic clock in seconds, for frame pacing and statistics.
  virtual double Now() = 0;
  // Seconds since midnight, local time: the generator's usual seed.
  virtual float SecondsSinceMidnight() = 0;

  // Windows.  Load creates the form and its controls from `design` and runs
  // its Load handler before returning.  Show loads it first when needed.
  virtual void Load(const FormDesign& design) = 0;
  virtual void Show(const FormDesign& design) = 0;
  virtual void Unload(Obj form) = 0;
  virtual void Refresh(Obj form) = 0;
  virtual HWND hWnd(Obj form) = 0;
  virtual HDC hDC(Obj form) = 0;

  // Forms and holders: place and size in twips (holders: relative to Form1).
  virtual void Move(Obj obj, float left, float top) = 0;
  virtual float Left(Obj obj) = 0;
  virtual float Top(Obj obj) = 0;
  virtual float Width(Obj obj) = 0;
  virtual float Height(Obj obj) = 0;

  // Holders show the picture of store Image1(store), taking its size.
  virtual void SetPicture(Obj holder, int store) = 0;

  // Text on a form, drawn without anti-aliasing and without background.
  virtual void SetCurrentX(Obj form, float x) = 0;
  virtual void SetCurrentY(Obj form, float y) = 0;
  virtual void SetForeColor(Obj form, COLORREF colour) = 0;
  virtual void PrintLine(Obj form, const std::string& text) = 0;

  // Dialog controls: the scroll bar's range and value, captions.
  virtual void SetValue(Obj control, int value) = 0;
  virtual void SetMin(Obj control, int value) = 0;
  virtual void SetMax(Obj control, int value) = 0;
  virtual int Value(Obj control) = 0;
  virtual void SetCaption(Obj control, const std::string& text) = 0;

  // Random Singles in [0, 1).
  virtual void Randomize(float seed) = 0;
  virtual float Rnd() = 0;

  // The settings file: where it lives, and writing it as a whole.
  virtual std::string SettingsFilePath() = 0;
  virtual IoResult OpenForOutput(const std::string& path) = 0;
  virtual IoResult WriteLine(const std::string& text) = 0;
  virtual IoResult CloseAll() = 0;

  // Hosted mode: the next Load of Form1 makes it inside the host's window
  // `id` (on X11 a window id) instead of as a window of its own.  That window
  // is then the screen: ScreenMetrics reports its size, and follows it when
  // the host resizes it.  Fails, saying why, when there is no such window or
  // the platform cannot run inside another program's window, as by default.
  virtual IoResult UseHostWindow(std::uint64_t id) {
    (void)id;
    return {false, "this platform cannot draw in another program's window"};
  }

  // Tells the user what went wrong, in a message box or on standard error.
  virtual void ShowError(const std::string& text) = 0;

  // Closes every window and ends the process at once with `status`.
  [[noreturn]] virtual void EndProgram(int status = 0) = 0;

  // The Windows functions the saver calls, with their Windows arguments.
  virtual int ShowCursor(BOOL show) = 0;
  virtual BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) = 0;
  virtual BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) = 0;
  virtual BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) = 0;
};

}  // namespace gribolin
