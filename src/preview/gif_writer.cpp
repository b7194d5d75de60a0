/*
 * Turns pictures into an animated GIF through giflib, in two stages. First a palette of at most
 * 255 colours is built, which leaves index 255 free to mean transparent. Then an animation is
 * opened with that palette, given frames one after another and closed. Each frame is reduced to
 * palette indices and compared with the indices of the frame before it, so that only the changed
 * rectangle is written. That makes frame order matter: a frame can be drawn correctly only on top
 * of the ones before it.
 */
#include "preview/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cassert>
#include <climits>
#include <unordered_set>

namespace gribolin::preview {
namespace {

// The one palette entry that no colour takes: "keep the pixel as it was".
constexpr int kUnchanged = 255;
constexpr int kPaletteEntries = 256;

int red(Rgb c) { return static_cast<int>((c >> 16) & 0xff); }
int green(Rgb c) { return static_cast<int>((c >> 8) & 0xff); }
int blue(Rgb c) { return static_cast<int>(c & 0xff); }

}  // namespace

std::vector<Rgb> buildPalette(const std::vector<Rgb>& fixed, const std::vector<Rgb>& samples) {
  // With at most 255 entries, the indices run from 0 to 254 and no real colour can land on
  // kUnchanged.
  assert(fixed.size() <= kUnchanged && "the fixed colours leave room for the transparent entry");
  std::vector<Rgb> palette;
  std::unordered_set<Rgb> seen;
  for (Rgb c : fixed) {
    if (seen.insert(c & 0xffffff).second) palette.push_back(c & 0xffffff);
  }
  std::vector<GifByteType> r, g, b;
  std::unordered_set<Rgb> distinct;
  for (Rgb c : samples) {
    c &= 0xffffff;
    // A sample equal to a fixed colour is already in the palette, so it must not use up room.
    if (seen.count(c) != 0) continue;
    distinct.insert(c);
    // Repeats are kept here, unlike in distinct, so a frequent colour weighs more in the
    // reduction.
    r.push_back(static_cast<GifByteType>(red(c)));
    g.push_back(static_cast<GifByteType>(green(c)));
    b.push_back(static_cast<GifByteType>(blue(c)));
  }
  // For example, 16 different fixed colours leave room for 239 more.
  const int room = kUnchanged - static_cast<int>(palette.size());
  if (static_cast<int>(distinct.size()) <= room) {
    // Few enough to keep every one exactly, in a fixed order.
    std::vector<Rgb> exact(distinct.begin(), distinct.end());
    // A hash set has no dependable order, and palette order settles ties in indexOf, so sorting
    // keeps the output repeatable.
    std::sort(exact.begin(), exact.end());
    palette.insert(palette.end(), exact.begin(), exact.end());
    return palette;
  }
  // Goes in as the most colours allowed and comes back as the number produced.
  int size = room;
  std::vector<GifColorType> map(static_cast<size_t>(kPaletteEntries));
  std::vector<GifByteType> indices(r.size());
  if (GifQuantizeBuffer(static_cast<unsigned>(r.size()), 1, &size, r.data(), g.data(), b.data(), indices.data(),
                        map.data()) == GIF_ERROR) {
    // If the reduction fails, the caller still gets the fixed colours.
    return palette;
  }
  for (int i = 0; i < size; ++i) {
    const Rgb c = (static_cast<Rgb>(map[i].Red) << 16) | (static_cast<Rgb>(map[i].Green) << 8) | map[i].Blue;
    // A reduced colour may equal a fixed one or an earlier result, so the palette can end up
    // shorter than 255.
    if (seen.insert(c).second) palette.push_back(c);
  }
  return palette;
}

// Covers an animation abandoned after an error or never closed. A failure here goes unreported, so
// call close to learn of one.
GifAnimation::~GifAnimation() {
  if (file_ != nullptr) {
    int error = 0;
    EGifCloseFile(file_, &error);
  }
}

// Always returns false, so that callers can fill in the reason and leave in a single statement.
bool GifAnimation::failed(const char* what, int error, std::string* reason) {
  if (reason != nullptr) {
    const char* text = GifErrorString(error);
    *reason = std::string(what) + ": " + (text != nullptr ? text : "giflib error");
  }
  return false;
}

bool GifAnimation::open(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
                        std::string* reason) {
  assert(file_ == nullptr && "an animation is written once");
  assert(!palette.empty() && palette.size() <= kUnchanged && "the palette leaves room for the transparent entry");
  int error = 0;
  // Opened here rather than by giflib, which would make it readable by its owner only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    if (reason != nullptr) *reason = path + ": " + std::strerror(errno);
    return false;
  }
  // Until this succeeds the descriptor must be closed here; afterwards EGifCloseFile closes it.
  file_ = EGifOpenFileHandle(fd, &error);
  if (file_ == nullptr) {
    ::close(fd);
    return failed(path.c_str(), error, reason);
  }
  width_ = width;
  height_ = height;
  palette_ = palette;
  // Extensions need the GIF89a format, and the version goes out with the screen descriptor, so it
  // must be set before that.
  EGifSetGifVersion(file_, true);
  // All 256 entries are passed because giflib accepts only powers of two as a map size; the
  // entries past the palette stay black.
  GifColorType colours[kPaletteEntries] = {};
  for (size_t i = 0; i < palette.size(); ++i) {
    colours[i].Red = static_cast<GifByteType>(red(palette[i]));
    colours[i].Green = static_cast<GifByteType>(green(palette[i]));
    colours[i].Blue = static_cast<GifByteType>(blue(palette[i]));
  }
  ColorMapObject* map = GifMakeMapObject(kPaletteEntries, colours);
  const int put = EGifPutScreenDesc(file_, width, height, 8, 0, map);
  GifFreeMapObject(map);
  if (put == GIF_ERROR) return failed(path.c_str(), file_->Error, reason);
  // The application extension that browsers read as "repeat for ever".
  const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  const GifByteType forever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof name, name) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof forever, forever) == GIF_ERROR ||
      EGifPutExtensionTrailer(file_) == GIF_ERROR) {
    return failed(path.c_str(), file_->Error, reason);
  }
  previous_.assign(static_cast<size_t>(width) * height, 0);
  current_.assign(previous_.size(), 0);
  return true;
}

// Picks the entry with the smallest squared RGB distance: 0x102030 against black gives 256 + 1024
// + 2304 = 3584. On a tie the lower index wins. Results are cached by colour alone, so they hold
// only while palette_ stays the same.
std::uint8_t GifAnimation::indexOf(Rgb colour) {
  colour &= 0xffffff;
  auto it = nearest_.find(colour);
  if (it != nearest_.end()) return it->second;
  int best = 0;
  long bestDistance = LONG_MAX;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const long dr = red(colour) - red(palette_[i]);
    const long dg = green(colour) - green(palette_[i]);
    const long db = blue(colour) - blue(palette_[i]);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  nearest_.emplace(colour, static_cast<std::uint8_t>(best));
  return static_cast<std::uint8_t>(best);
}

bool GifAnimation::addFrame(const Rgb* pixels, int stride, int delayCs, std::string* reason) {
  assert(file_ != nullptr && "open comes first");
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) current_[static_cast<size_t>(y) * width_ + x] = indexOf(pixels[y * stride + x]);
  }
  // The rectangle that changed since the last frame; all of it the first time.
  int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
  // Indices are compared, not the original colours, so a shift too small to change the palette
  // entry counts as no change.
  if (frames_ > 0) {
    // Starts inside out so that the first changed pixel sets all four edges. Changes at (3,5) and
    // (7,2) give left 3, right 7, top 2 and bottom 5, a rectangle 5 wide and 4 high.
    left = width_;
    top = height_;
    right = -1;
    bottom = -1;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        if (current_[i] == previous_[i]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // A frame that changed nothing is still a frame: one transparent pixel.
    if (right < 0) left = right = top = bottom = 0;
  }
  GraphicsControlBlock control{};
  // The earlier picture must stay on screen, since transparent pixels rely on it showing through.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCs;
  control.TransparentColor = kUnchanged;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  const int w = right - left + 1;
  if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
      EGifPutImageDesc(file_, left, top, w, bottom - top + 1, false, nullptr) == GIF_ERROR) {
    return failed("frame", file_->Error, reason);
  }
  std::vector<GifByteType> row(static_cast<size_t>(w));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t i = static_cast<size_t>(y) * width_ + x;
      row[static_cast<size_t>(x - left)] =
          (frames_ > 0 && current_[i] == previous_[i]) ? static_cast<GifByteType>(kUnchanged) : current_[i];
    }
    if (EGifPutLine(file_, row.data(), w) == GIF_ERROR) return failed("frame", file_->Error, reason);
  }
  // Swapped only once all rows are written. The buffer that becomes current_ holds an older frame,
  // which the next call overwrites in full.
  previous_.swap(current_);
  ++frames_;
  return true;
}

// Does nothing and succeeds when no file is open. file_ is cleared whatever the result, so the
// destructor cannot close the same handle again.
bool GifAnimation::close(std::string* reason) {
  if (file_ == nullptr) return true;
  int error = 0;
  const int result = EGifCloseFile(file_, &error);
  file_ = nullptr;
  if (result == GIF_ERROR) return failed("closing", error, reason);
  return true;
}

}  // namespace gribolin::preview
