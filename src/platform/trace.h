// A decorator around whichever backend runs: it writes one line for each call
// that the saver's code makes, in the order of the calls, and one line for
// each event handler about to run.  A fixed seed gives the same lines on
// every run up to the first timer tick, which makes a trace the saver's own
// regression log.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace gribolin {

class TracePlatform final : public Platform {
 public:
  // Writes to `file`, which the decorator owns and closes.
  TracePlatform(Platform& inner, std::FILE* file);
  ~TracePlatform() override;
  TracePlatform(const TracePlatform&) = delete;
  TracePlatform& operator=(const TracePlatform&) = delete;

  // The exit status of a run that would have ended well but whose trace is
  // not all in its file.  1 is taken: the settings could not be saved.
  static constexpr int kIncompleteStatus = 3;

  // Opens `path` for the trace, creating it if it does not exist; returns
  // nullptr and a reason on failure.  Only a regular file will do: a FIFO
  // would hold the start-up until something reads it, and a device or a
  // socket is no log to compare.
  static std::FILE* openTraceFile(const std::string& path, std::string* reason);

  void flush();

  // Told once, at the end of the run, when some of the trace could not be
  // written (a full disk, a write error); `reason` says why.
  using IncompleteReport = std::function<void(const std::string& reason)>;
  void onIncomplete(IncompleteReport report) { report_ = std::move(report); }

  // At the end of the run: flushes the trace and returns the status to end
  // with.  A trace not written in full is reported, once, and turns a
  // status of 0 into kIncompleteStatus; another failure's status stands.
  int endStatus(int status);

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

 private:
  class TracingSink final : public EventSink {
   public:
    explicit TracingSink(TracePlatform& owner) : owner_(owner) {}
    bool handles(Obj obj, EventName name) const override;
    void handle(const Event& event) override;
    EventSink* target = nullptr;

   private:
    TracePlatform& owner_;
  };

  void line(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  // Notes the first write error of the stream, with its reason.
  void checkStream();

  Platform& inner_;
  std::FILE* file_;
  TracingSink sink_;
  IncompleteReport report_;
  bool incomplete_ = false;
  bool reported_ = false;
  std::string incompleteReason_;
  float currentX_ = 0;
  float currentY_ = 0;
};

}  // namespace gribolin
