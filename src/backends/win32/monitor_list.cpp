#include "backends/win32/monitor_list.h"

#include <algorithm>

#include "backends/win32/windows_api.h"

namespace gribolin {

namespace {

class SystemMonitors final : public MonitorList {
 public:
  std::vector<MonitorRect> monitors() override {
    std::vector<MonitorRect> found;
    ::EnumDisplayMonitors(nullptr, nullptr, &SystemMonitors::each, reinterpret_cast<LPARAM>(&found));
    if (found.empty()) {
      // No list: the virtual screen as a whole.  Around a primary monitor
      // that is not its whole, that may cover a little more than there is.
      const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
      found.push_back(
          MonitorRect{x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    }
    return found;
  }

 private:
  static BOOL CALLBACK each(HMONITOR, HDC, LPRECT r, LPARAM list) {
    reinterpret_cast<std::vector<MonitorRect>*>(list)->push_back(MonitorRect{r->left, r->top, r->right, r->bottom});
    return TRUE;
  }
};

}  // namespace

MonitorList& systemMonitors() {
  // Stateless: every call asks the system.
  static SystemMonitors list;
  return list;
}

std::vector<MonitorRect> bareParts(const std::vector<MonitorRect>& monitors, const MonitorRect& saver) {
  std::vector<MonitorRect> parts;
  for (const MonitorRect& m : monitors) {
    if (m.empty()) continue;
    const MonitorRect under{std::max(m.left, saver.left), std::max(m.top, saver.top), std::min(m.right, saver.right),
                            std::min(m.bottom, saver.bottom)};
    if (under.empty()) {
      parts.push_back(m);
      continue;
    }
    // The bands above and below the part under the saver span the monitor;
    // the pieces beside it span that part's height only.
    const MonitorRect pieces[] = {
        {m.left, m.top, m.right, under.top},
        {m.left, under.bottom, m.right, m.bottom},
        {m.left, under.top, under.left, under.bottom},
        {under.right, under.top, m.right, under.bottom},
    };
    for (const MonitorRect& p : pieces) {
      if (!p.empty()) parts.push_back(p);
    }
  }
  return parts;
}

}  // namespace gribolin
