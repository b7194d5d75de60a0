// gribolin-preview: the saver's real scene, run headless on Qt's offscreen
// platform at a chosen size, recorded as a PNG of the last frame and an
// animated GIF of the run.  Its frames are counted, not timed: the phrase
// changes once per FPS frames, as the saver's one-second timer would at that
// frame rate, so one seed always gives the same pictures.
#include <QApplication>
#include <QImage>
#include <QTemporaryFile>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "backends/qt/qt_platform.h"
#include "preview/gif_writer.h"
#include "run/options.h"
#include "run/shared_state.h"
#include "run/shutdown.h"
#include "scene/saver_window.h"

namespace {

using namespace gribolin;

struct PreviewOptions {
  float seed = 1.0f;
  long long warmUp = 0;  // frames run before the recording starts
  long long frames = 240;
  int width = 640, height = 400;
  int every = 3;  // the GIF keeps every k-th frame
  int fps = 60;   // frames per second of scene time
  std::string png = "gribolin-preview.png";
  std::string gif = "gribolin-preview.gif";
};

const char* kUsage =
    "usage: gribolin-preview [--seed S] [--warm-up W] [--frames N] [--size WxH]\n"
    "                        [--every K] [--fps F] [--png FILE] [--gif FILE]\n"
    "Runs the saver's scene without a display at W x H pixels (640x400) from seed\n"
    "S (1): W frames (0) unrecorded, then N frames (240).  Writes the last frame\n"
    "to the PNG file and every K-th recorded frame (3) to an animated GIF, shown\n"
    "at F frames of scene a second (60).\n";

bool whole(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

// Returns an empty string when every option is valid, or what is wrong.
std::string parse(int argc, char** argv, PreviewOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") return "help";
    if (i + 1 >= argc) return name + " needs a value";
    const char* value = argv[++i];
    long long n = 0;
    if (name == "--seed") {
      char* end = nullptr;
      o->seed = std::strtof(value, &end);
      if (end == value || *end != '\0') return "--seed takes a number, not \"" + std::string(value) + "\"";
    } else if (name == "--warm-up") {
      if (!whole(value, 0, 100000, &n)) return "--warm-up takes a whole number from 0 to 100000";
      o->warmUp = n;
    } else if (name == "--frames") {
      if (!whole(value, 1, 100000, &n)) return "--frames takes a whole number from 1 to 100000";
      o->frames = n;
    } else if (name == "--every") {
      if (!whole(value, 1, 1000, &n)) return "--every takes a whole number from 1 to 1000";
      o->every = static_cast<int>(n);
    } else if (name == "--fps") {
      if (!whole(value, 1, 1000, &n)) return "--fps takes a whole number from 1 to 1000";
      o->fps = static_cast<int>(n);
    } else if (name == "--size") {
      int w = 0, h = 0;
      char extra = 0;
      if (std::sscanf(value, "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 4096 || h > 4096) {
        return "--size takes WIDTHxHEIGHT, each from 64 to 4096 pixels";
      }
      o->width = w;
      o->height = h;
    } else if (name == "--png") {
      o->png = value;
    } else if (name == "--gif") {
      o->gif = value;
    } else {
      return "unknown option " + name;
    }
  }
  if (o->frames < o->every) return "--frames must be at least --every, or the GIF has no frame";
  return {};
}

// The saver window's own set-up and frames, driven frame by frame.
class Recorder final : public EventSink {
 public:
  Recorder(QtPlatform& platform, const PreviewOptions& o)
      : platform_(platform), o_(o), shutdown_(platform, run_, &shared_), window_(platform, run_, shared_, shutdown_) {
    run_.seed = o.seed;
    run_.fps = 0;
  }

  // Only the window's Load: the recording brings its own ticks, and input
  // has nobody to end.
  bool handles(Obj obj, EventName name) const override { return obj == Obj::Form1 && name == EventName::Load; }
  void handle(const Event&) override { record(); }

  std::string error;

 private:
  QImage grab() {
    auto* form = static_cast<QWidget*>(platform_.widgetOf(Obj::Form1));
    return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  void record() {
    window_.setUp();
    preview::GifAnimation gif;
    if (!gif.open(o_.gif, o_.width, o_.height, palette(), &error)) return;
    // The GIF shows every k-th frame for as long as k frames of scene take.
    const int delay = std::max(1, static_cast<int>((100LL * o_.every + o_.fps / 2) / o_.fps));
    for (long long n = 1; n <= o_.warmUp + o_.frames; ++n) {
      window_.frame();
      platform_.YieldToEvents(0.0);
      if (n % o_.fps == 0) window_.Timer();
      // Counted from the first recorded frame.
      const long long f = n - o_.warmUp;
      if (f < 1) continue;
      const bool kept = f % o_.every == 0;
      if (!kept && f != o_.frames) continue;
      const QImage picture = grab();
      if (picture.width() != o_.width || picture.height() != o_.height) {
        error = "the scene is " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
                " pixels, not the size asked for";
        return;
      }
      if (kept) {
        const auto* pixels = reinterpret_cast<const preview::Rgb*>(picture.constBits());
        if (!gif.addFrame(pixels, static_cast<int>(picture.bytesPerLine() / 4), delay, &error)) return;
      }
      if (f == o_.frames && !picture.save(QString::fromStdString(o_.png), "PNG")) {
        error = o_.png + ": cannot be written";
        return;
      }
    }
    if (!gif.close(&error)) return;
    std::printf("gribolin-preview: %lld frames after %lld at %dx%d, seed %g: %s (last frame), %s (%d frames)\n",
                o_.frames, o_.warmUp, o_.width, o_.height, static_cast<double>(o_.seed), o_.png.c_str(), o_.gif.c_str(),
                gif.frames());
  }

  // The 16 colours of text and stars exactly; the rest for the heads.
  static std::vector<preview::Rgb> palette() {
    std::vector<preview::Rgb> fixed;
    for (int i = 0; i < 16; ++i) {
      const COLORREF c = PaletteColour(i);
      fixed.push_back((static_cast<preview::Rgb>(redOf(c)) << 16) | (static_cast<preview::Rgb>(greenOf(c)) << 8) |
                      blueOf(c));
    }
    std::vector<preview::Rgb> samples;
    for (int n = 0; n < kStoreCount; ++n) {
      const QImage picture =
          QImage(QString(":/assets/Image1_%1.bmp").arg(n, 2, 10, QChar('0'))).convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const preview::Rgb*>(picture.constScanLine(y));
        samples.insert(samples.end(), row, row + picture.width());
      }
    }
    return preview::buildPalette(fixed, samples);
  }

  QtPlatform& platform_;
  const PreviewOptions& o_;
  RunOptions run_;
  SharedState shared_;
  Shutdown shutdown_;
  SaverWindow window_;
};

}  // namespace

// Qt's own notes about the headless platform (no raise(), no runtime
// folder) mean nothing for a recording; its errors still show.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "gribolin-preview: %s\n", message.toLocal8Bit().constData());
}

int main(int argc, char** argv) {
  qInstallMessageHandler(quietQt);
  PreviewOptions o;
  const std::string problem = parse(argc, argv, &o);
  if (problem == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "gribolin-preview: %s.\n%s", problem.c_str(), kUsage);
    return 2;
  }
  // Qt's offscreen platform, with one screen of the size asked for.
  QTemporaryFile screens;
  if (!screens.open()) {
    std::fprintf(stderr, "gribolin-preview: cannot write a temporary file for the screen's size.\n");
    return 1;
  }
  const std::string config =
      "{\"screens\": [{\"name\": \"preview\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(o.width) +
      ", \"height\": " + std::to_string(o.height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
  screens.write(config.data(), static_cast<qint64>(config.size()));
  screens.flush();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toUtf8());

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QtPlatform platform(qtArgc, qtArgv, QtPlatformOptions{false});
  Recorder recorder(platform, o);
  platform.SetEventSink(&recorder);
  platform.Load(form1Design());
  platform.SetEventSink(nullptr);
  if (!recorder.error.empty()) {
    std::fprintf(stderr, "gribolin-preview: %s.\n", recorder.error.c_str());
    return 1;
  }
  return 0;
}
