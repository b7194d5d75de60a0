// The monitors of the desktop, behind a small interface so that tests can
// give a list of their own, and what of them the saver window leaves bare.
// No Windows type here: the platform's options name a MonitorList.
#pragma once

#include <vector>

namespace gribolin {

// A rectangle of the virtual screen in pixels, right and bottom exclusive.
struct MonitorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const MonitorRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const MonitorRect& o) const { return !(*this == o); }
};

class MonitorList {
 public:
  virtual ~MonitorList() = default;
  // Every monitor's place on the virtual screen, as the system reports it now.
  virtual std::vector<MonitorRect> monitors() = 0;
};

// The system's own list: EnumDisplayMonitors, or the virtual screen as one
// rectangle where that lists none.
MonitorList& systemMonitors();

// What of the monitors `saver` leaves bare: each monitor minus the part
// under `saver`, as at most four rectangles a monitor (bands above and below
// it, pieces left and right of it).  A monitor that `saver` covers whole,
// such as the primary or a mirror of it, leaves nothing.
std::vector<MonitorRect> bareParts(const std::vector<MonitorRect>& monitors, const MonitorRect& saver);

}  // namespace gribolin
