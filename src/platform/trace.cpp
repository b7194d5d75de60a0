#include "platform/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/palette.h"

namespace gribolin {

TracePlatform::TracePlatform(Platform& inner, std::FILE* file) : inner_(inner), file_(file), sink_(*this) {}

TracePlatform::~TracePlatform() {
  if (file_ != nullptr) std::fclose(file_);
}

namespace {

const char* kindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a FIFO (named pipe)";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "something other than a file";
  }
}

}  // namespace

std::FILE* TracePlatform::openTraceFile(const std::string& path, std::string* reason) {
  std::string ignored;
  std::string& why = reason != nullptr ? *reason : ignored;
  // What is there already, seen before opening it: opening a FIFO for
  // writing waits for a reader.  A path that cannot be looked at is left to
  // the open below, which says why.
  std::error_code error;
  const auto type = std::filesystem::status(path, error).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular &&
      type != std::filesystem::file_type::none) {
    why = std::string("it is ") + kindOf(type) + ", not a regular file";
    return nullptr;
  }
#if defined(_WIN32)
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) why = std::strerror(errno);
#else
  // Something put in its place since the look above is caught here: without
  // blocking the open of a FIFO fails or returns at once, and the open file
  // is looked at again.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    why = "it is not a regular file";
    ::close(fd);
    return nullptr;
  }
  // Emptied only now that it is known to be a file of its own kind.
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    why = std::strerror(errno);
    ::close(fd);
  }
#endif
  // A large buffer: an unpaced traced run writes hundreds of lines a frame.
  if (f != nullptr) std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  return f;
}

void TracePlatform::checkStream() {
  if (incomplete_ || !std::ferror(file_)) return;
  incomplete_ = true;
  incompleteReason_ = errno != 0 ? std::strerror(errno) : "a write failed";
}

void TracePlatform::flush() {
  if (file_ == nullptr) return;
  std::fflush(file_);
  checkStream();
}

int TracePlatform::endStatus(int status) {
  flush();
  if (!incomplete_) return status;
  if (!reported_ && report_) report_(incompleteReason_);
  reported_ = true;
  return status == 0 ? kIncompleteStatus : status;
}

void TracePlatform::line(const char* format, ...) {
  // Once a write has failed the trace has a hole: what follows is not
  // worth the writes, and the end says so.
  if (incomplete_) return;
  va_list args;
  va_start(args, format);
  // clang 14's analyzer loses the va_start above across the early return.
  std::vfprintf(file_, format, args);  // NOLINT(clang-analyzer-valist.Uninitialized)
  va_end(args);
  std::fputc('\n', file_);
  checkStream();
}

bool TracePlatform::TracingSink::handles(Obj obj, EventName name) const {
  return target != nullptr && target->handles(obj, name);
}

void TracePlatform::TracingSink::handle(const Event& event) {
  if (isMouseEvent(event.name)) {
    owner_.line("event %s %s %.9g %.9g", objName(event.obj), eventNameText(event.name), event.x, event.y);
  } else {
    owner_.line("event %s %s", objName(event.obj), eventNameText(event.name));
  }
  target->handle(event);
}

void TracePlatform::SetEventSink(EventSink* sink) {
  sink_.target = sink;
  inner_.SetEventSink(sink != nullptr ? &sink_ : nullptr);
}

ScreenSize TracePlatform::ScreenMetrics() {
  const ScreenSize s = inner_.ScreenMetrics();
  line("metrics %.9g %.9g %.9g %.9g", s.width, s.height, s.twipsPerPixelX, s.twipsPerPixelY);
  return s;
}

void TracePlatform::YieldToEvents(double waitUntil) {
  inner_.YieldToEvents(waitUntil);
  line("yield");
}

void TracePlatform::RunEventLoop() { inner_.RunEventLoop(); }
double TracePlatform::Now() { return inner_.Now(); }
float TracePlatform::SecondsSinceMidnight() { return inner_.SecondsSinceMidnight(); }

void TracePlatform::Load(const FormDesign& design) {
  line("load %s", objName(design.id));
  inner_.Load(design);
}

void TracePlatform::Show(const FormDesign& design) {
  line("show %s", objName(design.id));
  inner_.Show(design);
}

void TracePlatform::Unload(Obj form) {
  line("unload %s", objName(form));
  inner_.Unload(form);
}

void TracePlatform::Refresh(Obj form) {
  line("refresh %s", objName(form));
  inner_.Refresh(form);
}

HWND TracePlatform::hWnd(Obj form) { return inner_.hWnd(form); }
HDC TracePlatform::hDC(Obj form) { return inner_.hDC(form); }

void TracePlatform::Move(Obj obj, float left, float top) {
  line("move %s %.9g %.9g", objName(obj), left, top);
  inner_.Move(obj, left, top);
}

float TracePlatform::Left(Obj obj) { return inner_.Left(obj); }
float TracePlatform::Top(Obj obj) { return inner_.Top(obj); }
float TracePlatform::Width(Obj obj) { return inner_.Width(obj); }
float TracePlatform::Height(Obj obj) { return inner_.Height(obj); }

void TracePlatform::SetPicture(Obj holder, int store) {
  line("picture %d %d", holderIndex(holder), store);
  inner_.SetPicture(holder, store);
}

void TracePlatform::SetCurrentX(Obj form, float x) {
  currentX_ = x;
  inner_.SetCurrentX(form, x);
}

void TracePlatform::SetCurrentY(Obj form, float y) {
  currentY_ = y;
  inner_.SetCurrentY(form, y);
}

void TracePlatform::SetForeColor(Obj form, COLORREF colour) {
  line("color %d", paletteIndexOf(colour));
  inner_.SetForeColor(form, colour);
}

void TracePlatform::PrintLine(Obj form, const std::string& text) {
  line("print %.9g %.9g %s", currentX_, currentY_, text.c_str());
  inner_.PrintLine(form, text);
}

void TracePlatform::SetValue(Obj control, int value) {
  line("bar value %d", value);
  inner_.SetValue(control, value);
}

void TracePlatform::SetMin(Obj control, int value) {
  line("bar min %d", value);
  inner_.SetMin(control, value);
}

void TracePlatform::SetMax(Obj control, int value) {
  line("bar max %d", value);
  inner_.SetMax(control, value);
}

int TracePlatform::Value(Obj control) { return inner_.Value(control); }

void TracePlatform::SetCaption(Obj control, const std::string& text) {
  line("label %s", text.c_str());
  inner_.SetCaption(control, text);
}

void TracePlatform::Randomize(float seed) {
  line("seed %.9g", seed);
  inner_.Randomize(seed);
}

float TracePlatform::Rnd() {
  const float r = inner_.Rnd();
  line("rnd %.9g", r);
  return r;
}

std::string TracePlatform::SettingsFilePath() { return inner_.SettingsFilePath(); }

IoResult TracePlatform::OpenForOutput(const std::string& path) {
  line("file open %s", path.c_str());
  return inner_.OpenForOutput(path);
}

IoResult TracePlatform::WriteLine(const std::string& text) {
  line("file write %s", text.c_str());
  return inner_.WriteLine(text);
}

IoResult TracePlatform::CloseAll() {
  line("file close");
  return inner_.CloseAll();
}

IoResult TracePlatform::UseHostWindow(std::uint64_t id) {
  line("host %llu", static_cast<unsigned long long>(id));
  return inner_.UseHostWindow(id);
}

void TracePlatform::ShowError(const std::string& text) { inner_.ShowError(text); }

void TracePlatform::EndProgram(int status) {
  line("end");
  inner_.EndProgram(endStatus(status));
  // Every platform ends the process or throws; this line is never reached.
  std::abort();
}

int TracePlatform::ShowCursor(BOOL show) {
  line("cursor %d", show != FALSE ? 1 : 0);
  return inner_.ShowCursor(show);
}

BOOL TracePlatform::SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni) {
  // Only the setting change is part of the saver's visible behaviour; the
  // query that records the setting found at start is not.
  if (action == SPI_SETSCREENSAVEACTIVE) line("saver %u", param);
  return inner_.SystemParametersInfoA(action, param, pvParam, winIni);
}

BOOL TracePlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (insertAfter == HWND_TOPMOST) line("topmost");
  return inner_.SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

BOOL TracePlatform::SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  line("pixel %d %d %d", x, y, paletteIndexOf(colour));
  return inner_.SetPixelV(hdc, x, y, colour);
}

}  // namespace gribolin
