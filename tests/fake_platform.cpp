/*
 * Answers the program's platform calls in memory, with no display, no real waiting and no real
 * output files, so a test can read the outcome from plain fields. A test sets things up first:
 * events by yield number, random values, failures by call name, host windows. YieldToEvents then
 * moves the count and the clock on and hands due events to the sink, and RunEventLoop repeats that
 * until the events or the forms are gone. Recorded puts a TracePlatform around a fake and reads
 * its trace back as lines.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstring>

namespace gribolin::testing {

namespace {
// Sizes in pixels by picture group. The group is store / 6, so stores 12 to 17 share the 70 by 124
// of group 2.
constexpr int kPictureWidth[kHolderCount] = {65, 67, 70, 77, 73, 66};
constexpr int kPictureHeight[kHolderCount] = {121, 103, 124, 105, 100, 118};
}  // namespace

int FakePlatform::pictureWidth(int group) { return kPictureWidth[group]; }
int FakePlatform::pictureHeight(int group) { return kPictureHeight[group]; }

FakePlatform::FakePlatform() { random_.seed(1.0f); }

void FakePlatform::setScreen(int widthPx, int heightPx, float twipsPerPixel) {
  widthPx_ = widthPx;
  heightPx_ = heightPx;
  tpp_ = twipsPerPixel;
}

void FakePlatform::scriptRandom(std::vector<float> values) { script_.assign(values.begin(), values.end()); }

void FakePlatform::at(long long yield, Event event) { events_.emplace(yield, event); }

// Holds one reason per call name; a second failNext before the call replaces the first.
void FakePlatform::failNext(const std::string& call, const std::string& reason) { failures_[call] = reason; }

void FakePlatform::addHostWindow(std::uint64_t id, int widthPx, int heightPx) {
  hostWindows_[id] = {widthPx, heightPx};
}

// Like a real backend, the host's window becomes the screen.
IoResult FakePlatform::UseHostWindow(std::uint64_t id) {
  auto it = hostWindows_.find(id);
  if (it == hostWindows_.end()) return {false, "no such window"};
  hostWindow = id;
  setScreen(it->second.first, it->second.second, tpp_);
  return {};
}

ScreenSize FakePlatform::ScreenMetrics() {
  return ScreenSize{static_cast<float>(widthPx_) * tpp_, static_cast<float>(heightPx_) * tpp_, tpp_, tpp_};
}

void FakePlatform::YieldToEvents(double waitUntil) {
  ++yields;
  // Time jumps instead of passing: from clock 10 with yieldCost 1, waitUntil 15 gives 15 and
  // waitUntil 0 gives 11.
  clock = std::max(clock + yieldCost, waitUntil);
  auto range = events_.equal_range(yields);
  // Due events are copied out and erased before delivery, since a handler may yield again while
  // this loop runs.
  std::vector<Event> due;
  for (auto it = range.first; it != range.second; ++it) due.push_back(it->second);
  events_.erase(range.first, range.second);
  for (const Event& e : due) {
    if (sink_ != nullptr && sink_->handles(e.obj, e.name)) sink_->handle(e);
  }
}

void FakePlatform::RunEventLoop() {
  // Delivers the scheduled events in order, as a real loop would as they come.
  while (!events_.empty() && (loaded[Obj::Form1] || loaded[Obj::Form2])) {
    // Skips the idle yields: with the next event at 40 the count goes to 39 and YieldToEvents
    // raises it to 40. That call removes the event, so the loop moves on.
    yields = events_.begin()->first - 1;
    YieldToEvents(0.0);
  }
}

void FakePlatform::Load(const FormDesign& design) {
  // A second Load neither resets the geometry nor sends the event again, which lets Show follow an
  // earlier Load.
  if (loaded[design.id]) return;
  loaded[design.id] = true;
  if (design.id == Obj::Form1) {
    for (const ControlDesign& c : design.controls) {
      if (c.kind != ControlKind::PictureHolder) continue;
      const int n = holderIndex(c.id);
      holderLeft[n] = c.left;
      holderTop[n] = c.top;
      holderPicture[n] = c.picture;
      holderWidth[n] = static_cast<float>(pictureWidth(c.picture / 6)) * tpp_;
      holderHeight[n] = static_cast<float>(pictureHeight(c.picture / 6)) * tpp_;
    }
  } else {
    formLeft = design.left;
    formTop = design.top;
    formWidth = design.width;
    formHeight = design.height;
    for (const ControlDesign& c : design.controls) {
      if (c.kind != ControlKind::ScrollBar) continue;
      barMin = c.min;
      barMax = c.max;
      barValue = c.value;
    }
  }
  // Sent last, so the handler reads positions and sizes already filled in.
  if (sink_ != nullptr && sink_->handles(design.id, EventName::Load)) sink_->handle(Event{design.id, EventName::Load});
}

void FakePlatform::Show(const FormDesign& design) {
  Load(design);
  shown[design.id] = true;
}

void FakePlatform::Unload(Obj form) {
  loaded[form] = false;
  shown[form] = false;
}

void FakePlatform::Move(Obj obj, float left, float top) {
  if (isHolder(obj)) {
    holderLeft[holderIndex(obj)] = left;
    holderTop[holderIndex(obj)] = top;
  } else {
    formLeft = left;
    formTop = top;
  }
}

float FakePlatform::Left(Obj obj) { return isHolder(obj) ? holderLeft[holderIndex(obj)] : formLeft; }
float FakePlatform::Top(Obj obj) { return isHolder(obj) ? holderTop[holderIndex(obj)] : formTop; }
float FakePlatform::Width(Obj obj) { return isHolder(obj) ? holderWidth[holderIndex(obj)] : formWidth; }
float FakePlatform::Height(Obj obj) { return isHolder(obj) ? holderHeight[holderIndex(obj)] : formHeight; }

void FakePlatform::SetPicture(Obj holder, int store) {
  // The holder keeps its corner and takes the new picture's size: store 13 at 15 twips a pixel is
  // 1050 by 1860.
  const int n = holderIndex(holder);
  holderPicture[n] = store;
  holderWidth[n] = static_cast<float>(pictureWidth(store / 6)) * tpp_;
  holderHeight[n] = static_cast<float>(pictureHeight(store / 6)) * tpp_;
}

// The bar keeps its value inside its range, moving it to the nearer end.
void FakePlatform::SetValue(Obj, int value) { barValue = std::clamp(value, barMin, std::max(barMin, barMax)); }
void FakePlatform::SetMin(Obj, int value) {
  barMin = value;
  barValue = std::clamp(barValue, barMin, std::max(barMin, barMax));
}
void FakePlatform::SetMax(Obj, int value) {
  barMax = value;
  // The lower bound follows barMax when that falls below barMin, as std::clamp needs ordered
  // bounds. With min 5 and max 3 the value becomes 3, whereas SetMin over the same range gives 5.
  barValue = std::clamp(barValue, std::min(barMin, barMax), barMax);
}

float FakePlatform::Rnd() {
  if (script_.empty()) return random_.next();
  const float r = script_.front();
  script_.pop_front();
  return r;
}

// A planned failure is spent by the call that meets it, so a retry succeeds unless another is
// planned.
IoResult FakePlatform::takeFailure(const std::string& call) {
  auto it = failures_.find(call);
  if (it == failures_.end()) return {};
  IoResult failed{false, it->second};
  failures_.erase(it);
  return failed;
}

IoResult FakePlatform::OpenForOutput(const std::string& path) {
  IoResult r = takeFailure("open");
  openPath_ = path;
  pending_.clear();
  open_ = r.ok;
  return r;
}

IoResult FakePlatform::WriteLine(const std::string& text) {
  IoResult r = takeFailure("write");
  if (!open_) return r.ok ? IoResult{false, "not open"} : r;
  if (r.ok) pending_ += text + "\r\n";
  // A failed write closes the file, so CloseAll then stores nothing in files, though it may itself
  // report success.
  if (!r.ok) open_ = false;
  return r;
}

IoResult FakePlatform::CloseAll() {
  IoResult r = takeFailure("close");
  // Like the real file, the new content replaces the old only when all went well.
  if (open_ && r.ok) files[openPath_] = pending_;
  open_ = false;
  return r;
}

BOOL FakePlatform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT) {
  if (action == SPI_GETSCREENSAVEACTIVE && pvParam != nullptr) *static_cast<BOOL*>(pvParam) = saverActive;
  if (action == SPI_SETSCREENSAVEACTIVE) saverActive = static_cast<BOOL>(param);
  return TRUE;
}

BOOL FakePlatform::SetWindowPos(HWND, HWND insertAfter, int, int, int, int, UINT) {
  if (insertAfter == HWND_TOPMOST) topmost = true;
  return TRUE;
}

Recorded::Recorded() : file_(std::tmpfile()), trace_(std::make_unique<TracePlatform>(fake, file_)) {}

Recorded::~Recorded() = default;

std::vector<std::string> Recorded::lines() {
  trace_->flush();
  std::vector<std::string> out;
  std::rewind(file_);
  std::string current;
  for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
    if (c == '\n') {
      out.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  // Leaves the stream at its end, ready for further trace lines; the next call rereads from the
  // start.
  std::fseek(file_, 0, SEEK_END);
  return out;
}

std::vector<std::string> only(const std::vector<std::string>& all, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : all) {
    for (const char* p : prefixes) {
      if (l.compare(0, std::strlen(p), p) == 0) {
        out.push_back(l);
        // A line that matches two prefixes is still taken once.
        break;
      }
    }
  }
  return out;
}

}  // namespace gribolin::testing
