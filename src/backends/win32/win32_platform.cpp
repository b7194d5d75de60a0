// The Win32 backend's Platform: each service handed to the unit that does it.
//
// Our headers come before <windows.h>: their constants share names with its
// macros.  Below it, Windows' own types are written ::HWND, ::HDC.
#include "backends/win32/win32_platform.h"

#include <cstdio>

#include "platform/random.h"
#include "backends/win32/fault_recovery.h"
#include "backends/win32/form_windows.h"
#include "backends/win32/message_pump.h"
#include "backends/win32/monitor_covers.h"
#include "backends/win32/screen_scale.h"
#include "backends/win32/session_services.h"
#include "backends/win32/win32_file.h"
#include "backends/win32/win32_messages.h"

#include "backends/win32/windows_api.h"
#include <mmsystem.h>

namespace gribolin {

struct Win32Platform::State {
  explicit State(Win32PlatformOptions o)
      : options(o),
        instance(::GetModuleHandleA(nullptr)),
        scale(readScreenScale()),
        pump(o.plainYield),
        forms(instance, pump, scale, SystemFailure{o.endProcess}),
        covers(instance, pump, scale, o.monitors != nullptr ? *o.monitors : systemMonitors()) {}

  Win32PlatformOptions options;
  HINSTANCE instance;
  // Read once: a process that does not follow DPI changes is always told
  // the same value.
  ScreenScale scale;
  MessagePump pump;
  FormWindows forms;
  // After the forms: the covers go first, while the saver window still exists.
  MonitorCovers covers;
  SessionServices session;
  RandomGenerator random;
  Win32TextFile file;
  bool timerPeriodSet = false;
};

Win32Platform::Win32Platform(Win32PlatformOptions options) : d_(std::make_unique<State>(options)) {
  // The paced frame loop waits for a few milliseconds at a time; the
  // system's default tick of about 15.6 ms would make those waits uneven.
  d_->timerPeriodSet = ::timeBeginPeriod(1) == TIMERR_NOERROR;
}

Win32Platform::~Win32Platform() {
  const bool timerPeriodSet = d_->timerPeriodSet;
  d_.reset();
  if (timerPeriodSet) ::timeEndPeriod(1);
}

void* Win32Platform::windowOf(Obj obj) { return d_->forms.windowOf(obj); }

void* Win32Platform::memoryDcOf(Obj form) {
  FormWindow* f = d_->forms.form(form);
  return f != nullptr ? f->drawing.dc() : nullptr;
}

bool Win32Platform::yieldsPlainly() const { return d_->pump.plainYield(); }

std::vector<void*> Win32Platform::coverWindows() {
  return std::vector<void*>(d_->covers.windows().begin(), d_->covers.windows().end());
}

void Win32Platform::SetEventSink(EventSink* sink) { d_->pump.setSink(sink); }

ScreenSize Win32Platform::ScreenMetrics() {
  const ScreenScale& s = d_->scale;
  return ScreenSize{s.twipsX(::GetSystemMetrics(SM_CXSCREEN)), s.twipsY(::GetSystemMetrics(SM_CYSCREEN)),
                    s.twipsPerPixelX, s.twipsPerPixelY};
}

void Win32Platform::YieldToEvents(double waitUntil) { d_->pump.yield(waitUntil); }

void Win32Platform::RunEventLoop() {
  d_->pump.runWhile([this] { return !d_->forms.empty(); });
}

double Win32Platform::Now() { return d_->pump.now(); }

float Win32Platform::SecondsSinceMidnight() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  const long ms = ((t.wHour * 60L + t.wMinute) * 60L + t.wSecond) * 1000L + t.wMilliseconds;
  return static_cast<float>(ms) / 1000.0f;
}

void Win32Platform::Load(const FormDesign& design) {
  if (!d_->forms.load(design)) return;
  // A full-screen form stands on the primary monitor; the others are
  // covered with it, before its Load handler (run mode's frame loop) runs.
  if (design.maximised && design.borderless) d_->covers.cover(d_->forms.windowOf(design.id), design.id);
  // The Load handler runs here, before Load returns.
  d_->pump.deliverLoad(design.id);
}

void Win32Platform::Show(const FormDesign& design) {
  Load(design);
  d_->forms.show(design.id);
  if (d_->covers.covers(design.id)) d_->covers.show();
}

void Win32Platform::Unload(Obj form) {
  if (d_->covers.covers(form)) d_->covers.remove();
  d_->forms.unload(form);
}
void Win32Platform::Refresh(Obj form) { d_->forms.refresh(form); }

HWND Win32Platform::hWnd(Obj form) {
  FormWindow* f = d_->forms.form(form);
  return f != nullptr ? reinterpret_cast<HWND>(f->hwnd) : nullptr;
}

HDC Win32Platform::hDC(Obj form) {
  FormWindow* f = d_->forms.form(form);
  return f != nullptr ? reinterpret_cast<HDC>(f->windowDc) : nullptr;
}

void Win32Platform::Move(Obj obj, float left, float top) { d_->forms.move(obj, left, top); }
float Win32Platform::Left(Obj obj) { return d_->forms.left(obj); }
float Win32Platform::Top(Obj obj) { return d_->forms.top(obj); }
float Win32Platform::Width(Obj obj) { return d_->forms.width(obj); }
float Win32Platform::Height(Obj obj) { return d_->forms.height(obj); }
void Win32Platform::SetPicture(Obj holder, int store) { d_->forms.setPicture(holder, store); }

void Win32Platform::SetCurrentX(Obj form, float x) {
  if (FormWindow* f = d_->forms.form(form)) f->currentX = x;
}

void Win32Platform::SetCurrentY(Obj form, float y) {
  if (FormWindow* f = d_->forms.form(form)) f->currentY = y;
}

void Win32Platform::SetForeColor(Obj form, COLORREF colour) {
  // Both are 0x00BBGGRR.
  if (FormWindow* f = d_->forms.form(form)) f->foreColor = static_cast<::COLORREF>(colour);
}

void Win32Platform::PrintLine(Obj form, const std::string& text) { d_->forms.printLine(form, text); }

void Win32Platform::SetValue(Obj control, int value) {
  if (control == Obj::barra) d_->forms.controls().setValue(value);
}

void Win32Platform::SetMin(Obj control, int value) {
  if (control == Obj::barra) d_->forms.controls().setMin(value);
}

void Win32Platform::SetMax(Obj control, int value) {
  if (control == Obj::barra) d_->forms.controls().setMax(value);
}

int Win32Platform::Value(Obj control) { return control == Obj::barra ? d_->forms.controls().value() : 0; }

void Win32Platform::SetCaption(Obj control, const std::string& text) { d_->forms.controls().setCaption(control, text); }

void Win32Platform::Randomize(float seed) { d_->random.seed(seed); }
float Win32Platform::Rnd() { return d_->random.next(); }

std::string Win32Platform::SettingsFilePath() { return "c:\\windows\\gribolin.ini"; }

IoResult Win32Platform::OpenForOutput(const std::string& path) { return d_->file.open(path); }
IoResult Win32Platform::WriteLine(const std::string& text) { return d_->file.writeLine(text); }
IoResult Win32Platform::CloseAll() { return d_->file.close(); }

void Win32Platform::ShowError(const std::string& text) { tellUser("gribolin: " + text); }

void Win32Platform::EndProgram(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!d_->options.endProcess) throw ProgramEnded{status};
  if (d_->timerPeriodSet) ::timeEndPeriod(1);
  // At once: no handler, timer or window code runs after this.
  ::ExitProcess(static_cast<UINT>(status));
}

int Win32Platform::ShowCursor(BOOL show) { return d_->session.ShowCursor(show); }

BOOL Win32Platform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) {
  return d_->session.SystemParametersInfoA(action, param, pvParam, winIni);
}

BOOL Win32Platform::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  const BOOL result = d_->session.SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
  // The covers are topmost with the window they go with.
  if (insertAfter == HWND_TOPMOST && hwnd != nullptr && reinterpret_cast<::HWND>(hwnd) == d_->covers.saver()) {
    d_->covers.raise();
  }
  return result;
}

BOOL Win32Platform::SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  const auto real = reinterpret_cast<::HDC>(hdc);
  const BOOL result = ::SetPixelV(real, x, y, static_cast<::COLORREF>(colour));
  // The kept drawing gets the pixel too, so a repaint shows it again.
  d_->forms.keepPixel(real, x, y, static_cast<::COLORREF>(colour));
  return result;
}

}  // namespace gribolin
