// The other monitors in run mode: the full-screen saver window stands on the
// primary monitor, and plain black windows of ours cover what it leaves bare
// of the others, topmost with it, with no taskbar entry and no cursor.
// Input on a cover is the saver window's own, at the saver window's
// coordinates; the covers follow the monitors as they are added, removed or
// resized, and never show in the trace (the saver's code does not know them).
#pragma once

#include <vector>

#include "platform/platform.h"
#include "backends/win32/message_pump.h"
#include "backends/win32/monitor_list.h"
#include "backends/win32/screen_scale.h"

#include "backends/win32/windows_api.h"

namespace gribolin {

class MonitorCovers {
 public:
  MonitorCovers(HINSTANCE instance, MessagePump& pump, const ScreenScale& scale, MonitorList& monitors);
  ~MonitorCovers();
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Covers, hidden for now, what the monitors' list leaves bare around
  // `saver`, the window of `form`, whose events the covers' input becomes.
  void cover(::HWND saver, Obj form);
  bool covers(Obj form) const { return saver_ != nullptr && form_ == form; }
  // The window the covers go with, or nullptr.
  ::HWND saver() const { return saver_; }
  // Shows the covers (without taking the focus from the saver window).
  void show();
  // Topmost again, above any topmost window that came since.
  void raise();
  // No covers any more, and no watching of the monitors.
  void remove();

  // For tests: the cover windows as they stand.
  const std::vector<::HWND>& windows() const { return covers_; }

 private:
  static LRESULT CALLBACK proc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool message(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Places the covers on what the monitors leave bare now: windows kept
  // where they can be, made or destroyed for the rest.
  void recover();

  HINSTANCE instance_;
  MessagePump& pump_;
  const ScreenScale& scale_;
  MonitorList& monitors_;
  bool classRegistered_ = false;
  ::HWND saver_ = nullptr;
  Obj form_ = Obj::Form1;
  // A hidden window of ours that hears of changes of the monitors while no
  // cover may exist (one monitor, until a second one comes), and looks at
  // the list once a second where no one tells of a change.
  ::HWND watcher_ = nullptr;
  std::vector<::HWND> covers_;
  // The monitors as the covers were last placed on them.
  std::vector<MonitorRect> seen_;
  bool shown_ = false;
};

}  // namespace gribolin
