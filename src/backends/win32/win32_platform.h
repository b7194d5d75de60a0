// Win32 backend (gribolin.scr: 32-bit Windows 7 to 11, and Wine)
//
// Where each part lives:
//   message_pump      the queue gate, dispatch, paced waits, event delivery
//   form_windows      forms and holders made from their design values, and
//                     their window procedures
//   kept_drawing      a form's drawing kept in a memory DC
//   picture_stores    the 36 BITMAP resources
//   dialog_controls   the dialog's controls and the scroll bar's behaviour
//   session_services  ShowCursor, SystemParametersInfoA, SetWindowPos
//   saver_setting     reading and switching the screen-saver setting, and
//                     its record in the registry for a run after a hard kill
//   fault_recovery    what a fault puts back (the backend's one global object)
//   monitor_covers    black windows over the other monitors in run mode;
//                     monitor_list: the monitors, and what the saver leaves bare
//   input_messages    keys, buttons and pointer moves as the saver's events
//   screen_scale      pixels and twips
//   win32_file        the settings file; win32_messages: errors for the user
//   win32_platform    this class: the Platform, delegating to the above
//
// Supports:
//  [x] ScreenMetrics: the primary screen (SM_CXSCREEN, SM_CYSCREEN) in twips,
//      1440 / LOGPIXELSX (and LOGPIXELSY) twips a pixel, read once at start
//  [x] forms from their design values: borderless (WS_POPUP) or with a title
//      bar (and a system menu with controlBox); showInTaskbar (otherwise
//      WS_EX_TOOLWINDOW); maximised (over the primary screen, otherwise the
//      design's place and size); blackBackground (otherwise the system's
//      dialog colour); hasIcon; the design's font, or the dialog font
//      (DEFAULT_GUI_FONT) when it names none; tab order from tabIndex
//  [x] every form keeps its drawing in a memory DC that WM_PAINT copies to
//      the screen; a form with a frame does not clip its children (the frame
//      shows the form inside it), others do (holders are drawn over it)
//  [x] picture holders: child windows of their own class showing their
//      bitmap, taking keyboard focus when clicked, keeping the exact twips
//      given to Move, placed at the nearest pixel; the pointer's moves over
//      a holder are the holder's (which has no handler for them), not Form1's
//  [x] picture stores: the 36 BITMAP resources of the program file
//  [x] PrintLine: TextOutA in the form's font at the screen's DPI,
//      NONANTIALIASED_QUALITY, TRANSPARENT background, on the kept drawing
//  [x] SetPixelV: the real one, on the given DC and on the kept drawing
//  [x] timers: SetTimer, WM_TIMER
//  [x] YieldToEvents: GetQueueStatus (what is in the queue now) before each
//      PeekMessage, so that a yield with nothing pending is one such call;
//      everything in the queue when it starts is handled in it; PeekMessage
//      at least every 3 s; Win32PlatformOptions::plainYield for the plain
//      PeekMessage loop (benchmarks)
//  [x] input: WM_KEYDOWN/WM_SYSKEYDOWN give KeyDown, WM_CHAR KeyPress, a
//      button down MouseDown, a button up MouseUp then Click, WM_MOUSEMOVE
//      MouseMove; positions in twips relative to the object
//  [x] the real ShowCursor, SystemParametersInfoA and SetWindowPos; HWND and
//      HDC values are Windows' own handles
//  [x] the dialog: real controls (BS_GROUPBOX, SBS_HORZ scroll bar, bordered
//      centred static, BS_DEFPUSHBUTTON), IsDialogMessage for Tab, Alt+M,
//      Alt+O and Enter; the focus back where it was when it is reactivated
//  [x] the settings file "c:\windows\gribolin.ini", written to a temporary
//      file in the same folder and put in place by MoveFileExA
//  [x] ShowError: on standard error when the process has one (a console, a
//      file, a pipe), otherwise in a message box
//  [x] an unhandled fault (or std::terminate) after run mode switched the
//      screen saver off shows the cursor and puts the recorded setting back
//      before the system's error report
//  [x] a hard kill: before switching screen saving off, run mode records the
//      setting found in HKEY_CURRENT_USER\Software\gribolin, SaverWasActive
//      (a DWORD, 0 or 1), and removes it once the setting is put back; every
//      start of the program (any mode) that finds such a record, not held by
//      a saver that still runs (a named mutex), puts that setting back first.
//      A value of another type or number is ignored and left as it is
//  [x] the other monitors: a maximised borderless form (run mode's Form1)
//      stands on the primary monitor, and what it leaves bare of the
//      monitors (EnumDisplayMonitors; the virtual screen where that lists
//      none) is covered by plain black WS_POPUP windows, WS_EX_TOOLWINDOW
//      and WS_EX_TOPMOST, raised again with the form's SetWindowPos
//      (HWND_TOPMOST), shown with it, gone with it; no class cursor and
//      none set over them; a click does not activate them.  Their keys,
//      buttons and pointer moves are the form's events at the form's
//      coordinates.  WM_DISPLAYCHANGE (heard by a hidden window of ours),
//      WM_DPICHANGED on a cover, and a changed list seen once a second
//      (Wine tells no window of a change of its X server's) place them again.  They are the
//      backend's own: no trace line names them
//  [x] a manifest: per-monitor DPI awareness v2 (system-aware or per-monitor
//      v1 on older systems), common controls 6, Windows 7 to 11
// Limits:
//  - No hosted mode: UseHostWindow keeps the interface's refusal, and the
//    requests that name a window of another program (the Control Panel's
//    preview /p HWND, its Settings... /c:HWND, the password request /a HWND)
//    open nothing.
//  - The scene stays on the primary monitor at the size it had at start:
//    a primary monitor that grows while it runs gets covers beside the
//    scene, not a larger scene.
//  - The DPI is read once; a change of the display's scale while the saver
//    runs is not followed.
//  - Events are delivered only inside YieldToEvents and RunEventLoop (and
//    the Load events, inside Load).
//  - Only Form1 and Form2 exist, with one dialog at a time; the dialog's
//    controls are siblings placed at their container's offset, as Windows
//    dialogs do, not children of the group box.
//  - The pictures are drawn as the display's bitmaps: on a 256-colour
//    display their colours are the system palette's nearest.
//  - A hard kill (Task Manager's End task, kill -9 under Wine) runs no
//    handler: screen saving stays off until the program next starts.
//  - Per-monitor DPI awareness, but the dialog is not laid out again when it
//    is moved to a monitor of another scale (no WM_DPICHANGED).
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

namespace gribolin {

class MonitorList;

struct Win32PlatformOptions {
  // Tests keep the process: EndProgram then throws ProgramEnded.
  bool endProcess = true;
  // For the benchmarks only: every yield is the plain PeekMessage loop,
  // without the look at the queue's status first.
  bool plainYield = false;
  // The monitors whose bare parts run mode covers; nullptr: the system's.
  // Tests give a list of their own.  Not owned; it outlives the platform.
  MonitorList* monitors = nullptr;
};

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(Win32PlatformOptions options = {});
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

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
  void ShowError(const std::string& text) override;
  [[noreturn]] void EndProgram(int status) override;
  int ShowCursor(BOOL show) override;
  BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) override;
  BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
  BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) override;

  // For tests of the backend itself: the Windows handle behind an object
  // (forms, holders and Form2's controls), or nullptr while it does not exist.
  void* windowOf(Obj obj);
  // The memory DC that keeps a form's drawing, or nullptr.
  void* memoryDcOf(Obj form);
  // Whether every yield is the plain PeekMessage loop.
  bool yieldsPlainly() const;
  // The windows that cover the other monitors, as they stand.
  std::vector<void*> coverWindows();

  struct State;

 private:
  std::unique_ptr<State> d_;
};

// What the fault handler does before the system's error report: shows the
// cursor and puts back the screen-saver setting that run mode recorded.
// Exposed so that a test can run it without a fault.
void restoreSystemAfterFault();

}  // namespace gribolin
