// An animated GIF written frame by frame with giflib: one palette for the
// whole animation, and after the first frame only the rectangle that
// changed, with unchanged pixels left transparent, so a mostly still black
// scene stays small.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct GifFileType;

namespace gribolin::preview {

// Colours are 0xRRGGBB; anything above those 24 bits is ignored.
using Rgb = std::uint32_t;

// Up to 255 colours for an animation: `fixed` first and exactly, then the
// colours of `samples` reduced to fill the rest (median cut, giflib's).
std::vector<Rgb> buildPalette(const std::vector<Rgb>& fixed, const std::vector<Rgb>& samples);

class GifAnimation {
 public:
  GifAnimation() = default;
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Starts the file: `width` x `height` pixels, the palette (at most 255
  // colours), repeated for ever.  False, with the reason, on failure.
  bool open(const std::string& path, int width, int height, const std::vector<Rgb>& palette, std::string* reason);

  // Adds a frame: `height` rows of `width` pixels, `stride` pixels apart,
  // each shown for `delayCs` hundredths of a second.  Each pixel takes the
  // nearest colour of the palette.
  bool addFrame(const Rgb* pixels, int stride, int delayCs, std::string* reason);

  // Finishes the file.
  bool close(std::string* reason);

  int frames() const { return frames_; }

 private:
  std::uint8_t indexOf(Rgb colour);
  bool failed(const char* what, int error, std::string* reason);

  GifFileType* file_ = nullptr;
  int width_ = 0, height_ = 0;
  int frames_ = 0;
  std::vector<Rgb> palette_;
  std::unordered_map<Rgb, std::uint8_t> nearest_;
  std::vector<std::uint8_t> previous_, current_;
};

}  // namespace gribolin::preview
