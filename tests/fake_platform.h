// A platform for tests that is a real platform: holders keep their boxes,
// the scroll bar clamps, the settings file is written in memory.  On top of
// that a test can script the random numbers, schedule events for chosen
// yields and read back every call, recorded in the trace's own format.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/random.h"
#include "platform/trace.h"

namespace gribolin::testing {

class FakePlatform final : public Platform {
 public:
  FakePlatform();

  // ---- What a test sets up ----
  // Screen in pixels and twips per pixel; the metrics report twips.
  void setScreen(int widthPx, int heightPx, float twipsPerPixel = 15.0f);
  // Random numbers come from this list first, then from the real generator.
  void scriptRandom(std::vector<float> values);
  // Delivers `event` inside yield number `yield` (the first yield is 1).
  void at(long long yield, Event event);
  // Makes the next OpenForOutput, WriteLine or CloseAll fail with `reason`.
  void failNext(const std::string& call, const std::string& reason);
  // A host's window that UseHostWindow accepts, with its size in pixels.
  void addHostWindow(std::uint64_t id, int widthPx, int heightPx);

  // ---- What a test reads back ----
  long long yields = 0;
  std::map<Obj, bool> loaded, shown;
  std::map<std::string, std::string> files;  // settings files written, by path
  std::string lastError;
  int cursorCount = 0;
  BOOL saverActive = TRUE;
  bool topmost = false;
  std::uint64_t hostWindow = 0;  // the window UseHostWindow accepted, or 0
  float holderLeft[kHolderCount] = {}, holderTop[kHolderCount] = {};
  float holderWidth[kHolderCount] = {}, holderHeight[kHolderCount] = {};
  int holderPicture[kHolderCount] = {};
  int barValue = 0, barMin = 0, barMax = 0;
  std::string labelCaption;
  float formLeft = 0, formTop = 0, formWidth = 0, formHeight = 0;
  double clock = 0;  // seconds; each yield advances it by yieldCost
  double yieldCost = 1e-6;
  std::string settingsPath = "/config/gribolin.ini";
  // Pixel size of group g's pictures.
  static int pictureWidth(int group);
  static int pictureHeight(int group);

  // ---- Platform ----
  void SetEventSink(EventSink* sink) override { sink_ = sink; }
  ScreenSize ScreenMetrics() override;
  void YieldToEvents(double waitUntil) override;
  void RunEventLoop() override;
  double Now() override { return clock; }
  float SecondsSinceMidnight() override { return 43200.0f; }
  void Load(const FormDesign& design) override;
  void Show(const FormDesign& design) override;
  void Unload(Obj form) override;
  void Refresh(Obj) override {}
  HWND hWnd(Obj form) override { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(form) + 100); }
  HDC hDC(Obj form) override { return reinterpret_cast<HDC>(static_cast<std::intptr_t>(form) + 200); }
  void Move(Obj obj, float left, float top) override;
  float Left(Obj obj) override;
  float Top(Obj obj) override;
  float Width(Obj obj) override;
  float Height(Obj obj) override;
  void SetPicture(Obj holder, int store) override;
  void SetCurrentX(Obj, float x) override { currentX = x; }
  void SetCurrentY(Obj, float y) override { currentY = y; }
  void SetForeColor(Obj, COLORREF colour) override { foreColor = colour; }
  void PrintLine(Obj, const std::string&) override {}
  void SetValue(Obj control, int value) override;
  void SetMin(Obj control, int value) override;
  void SetMax(Obj control, int value) override;
  int Value(Obj) override { return barValue; }
  void SetCaption(Obj, const std::string& text) override { labelCaption = text; }
  void Randomize(float seed) override { random_.seed(seed); }
  float Rnd() override;
  std::string SettingsFilePath() override { return settingsPath; }
  IoResult OpenForOutput(const std::string& path) override;
  IoResult WriteLine(const std::string& text) override;
  IoResult CloseAll() override;
  IoResult UseHostWindow(std::uint64_t id) override;
  void ShowError(const std::string& text) override { lastError = text; }
  [[noreturn]] void EndProgram(int status) override { throw ProgramEnded{status}; }
  int ShowCursor(BOOL show) override { return cursorCount += show != FALSE ? 1 : -1; }
  BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) override;
  BOOL SetWindowPos(HWND, HWND insertAfter, int, int, int, int, UINT) override;
  BOOL SetPixelV(HDC, int, int, COLORREF) override { return TRUE; }

  float currentX = 0, currentY = 0;
  COLORREF foreColor = 0;

 private:
  IoResult takeFailure(const std::string& call);
  EventSink* sink_ = nullptr;
  int widthPx_ = 640, heightPx_ = 480;
  float tpp_ = 15.0f;
  std::deque<float> script_;
  RandomGenerator random_;
  std::multimap<long long, Event> events_;
  std::map<std::string, std::string> failures_;
  std::map<std::uint64_t, std::pair<int, int>> hostWindows_;
  std::string openPath_, pending_;
  bool open_ = false;
};

// The fake, wrapped in the real trace decorator writing to a temporary file:
// `lines()` gives every call the saver's code made, in order.
class Recorded {
 public:
  Recorded();
  ~Recorded();
  Recorded(const Recorded&) = delete;
  Recorded& operator=(const Recorded&) = delete;

  FakePlatform fake;
  Platform& platform() { return *trace_; }
  std::vector<std::string> lines();

 private:
  std::FILE* file_;
  std::unique_ptr<TracePlatform> trace_;
};

// Lines of `all` that start with any of `prefixes`, in order.
std::vector<std::string> only(const std::vector<std::string>& all, std::initializer_list<const char*> prefixes);

}  // namespace gribolin::testing
