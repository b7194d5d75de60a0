// Checks a screenshot of the running saver against its trace, for the
// end-to-end tests at a device pixel ratio above 1:
//
//   gribolin_test_lit SHOT.png TRACE ASSETS_FOLDER RATIO
//
// The screenshot was taken at some yield of the run the trace records.  For
// each yield, what should be lit then is the six heads' boxes (where the
// trace last moved them), the phrase last printed in a colour and not yet
// printed again in black, and the stars whose last colour is not black;
// each in logical pixels from the trace, shown RATIO device pixels a logical
// pixel, give or take one device pixel at the edges.  The yield that
// explains most of the screenshot's lit pixels is taken as the one it shows.
// Prints, one a line, for the script to check:
//   unexplained N X,Y...   lit pixels nothing drawn then explains (and the first few)
//   heads N M              of the M heads mostly on the screen, N are lit in their box
//   smoothed N X,Y...      pixels in a head's box of no colour its pictures have
//   phrase N               colours among the phrase's glyph pixels (0: none shows)
//   finer N                at a whole-number ratio, glyph pixels finer than a logical pixel
//   stars A B C D          lit star pixels in each quarter of the screen
// Exits 2 when it cannot read what it is given, 0 otherwise.
#include <QImage>
#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/palette.h"

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // device pixels, right and bottom excluded
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool empty() const { return right <= left || bottom <= top; }
};

// What the trace had drawn at one yield, in logical pixels.
struct State {
  std::array<double, 6> headX{}, headY{};
  bool phraseShown = false;
  double phraseX = 0, phraseY = 0;
  std::size_t phraseLength = 0;
  // The last colour of each pixel set, row by row over the screen.
  int columns = 0, rows = 0;
  std::vector<std::uint8_t> stars;
  int colourAt(int x, int y) const {
    return x >= 0 && y >= 0 && x < columns && y < rows ? stars[static_cast<std::size_t>(y * columns + x)] : 0;
  }
};

// Replays the trace, calling `yielded(state, line)` at each yield that
// follows a change.
template <typename F>
bool replay(const char* path, F yielded) {
  std::ifstream trace(path);
  if (!trace) return false;
  State state;
  double twipsPerPixel = 15;
  int colour = 0;
  bool changed = true;
  std::string text;
  int number = 0;
  while (std::getline(trace, text)) {
    ++number;
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word == "metrics") {
      double w, h;
      in >> w >> h >> twipsPerPixel;
      const int columns = static_cast<int>(w / twipsPerPixel) + 2, rows = static_cast<int>(h / twipsPerPixel) + 2;
      if (columns != state.columns || rows != state.rows) {
        // A window that grows or shrinks keeps its drawing at its top-left corner.
        std::vector<std::uint8_t> stars(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
        for (int y = 0; y < std::min(rows, state.rows); ++y) {
          for (int x = 0; x < std::min(columns, state.columns); ++x) {
            stars[static_cast<std::size_t>(y * columns + x)] = static_cast<std::uint8_t>(state.colourAt(x, y));
          }
        }
        state.columns = columns;
        state.rows = rows;
        state.stars = std::move(stars);
      }
    } else if (word == "move") {
      std::string obj;
      double l, t;
      in >> obj >> l >> t;
      if (obj.rfind("foto", 0) == 0) {
        const int n = std::stoi(obj.substr(4));
        state.headX[n] = std::nearbyint(l / twipsPerPixel);
        state.headY[n] = std::nearbyint(t / twipsPerPixel);
        changed = true;
      }
    } else if (word == "color") {
      in >> colour;
    } else if (word == "print") {
      double x, y;
      in >> x >> y;
      std::string rest;
      std::getline(in, rest);
      state.phraseShown = colour != 0;
      state.phraseX = std::nearbyint(x / twipsPerPixel);
      state.phraseY = std::nearbyint(y / twipsPerPixel);
      state.phraseLength = rest.size();
      changed = true;
    } else if (word == "pixel") {
      int x, y, c;
      in >> x >> y >> c;
      if (x >= 0 && y >= 0 && x < state.columns && y < state.rows) {
        state.stars[static_cast<std::size_t>(y * state.columns + x)] = static_cast<std::uint8_t>(c);
      }
      changed = true;
    } else if (word == "yield" && changed) {
      changed = false;
      yielded(state, number);
    }
  }
  return true;
}

struct Checker {
  double ratio = 1;
  int width = 0, height = 0;
  std::array<int, 6> headWidth{}, headHeight{};

  // A logical rectangle as device pixels, one more at each edge.
  Box toDevice(double x, double y, double w, double h) const {
    return Box{static_cast<int>(std::floor(x * ratio)) - 1, static_cast<int>(std::floor(y * ratio)) - 1,
               static_cast<int>(std::ceil((x + w) * ratio)) + 1, static_cast<int>(std::ceil((y + h) * ratio)) + 1};
  }
  Box head(const State& s, int n) const { return toDevice(s.headX[n], s.headY[n], headWidth[n], headHeight[n]); }
  // Generous: ten logical pixels a character and a line's height and more.
  Box phrase(const State& s) const {
    if (!s.phraseShown) return Box{};
    return toDevice(s.phraseX - 2, s.phraseY - 4, 10.0 * static_cast<double>(s.phraseLength) + 6, 26);
  }
  // A star near the device pixel: any logical pixel within one device pixel of it.
  bool star(const State& s, int x, int y) const {
    const int x0 = static_cast<int>(std::floor((x - 1) / ratio)), x1 = static_cast<int>(std::floor((x + 1) / ratio));
    const int y0 = static_cast<int>(std::floor((y - 1) / ratio)), y1 = static_cast<int>(std::floor((y + 1) / ratio));
    for (int ly = y0; ly <= y1; ++ly) {
      for (int lx = x0; lx <= x1; ++lx) {
        if (s.colourAt(lx, ly) != 0) return true;
      }
    }
    return false;
  }
  bool inHead(const State& s, int x, int y) const {
    for (int n = 0; n < 6; ++n) {
      if (head(s, n).contains(x, y)) return true;
    }
    return false;
  }
  bool explained(const State& s, const Box& phraseBox, int x, int y) const {
    return inHead(s, x, y) || phraseBox.contains(x, y) || star(s, x, y);
  }
};

bool lit(QRgb c) { return (c & 0xffffffu) != 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SHOT.png TRACE ASSETS_FOLDER RATIO\n", argv[0]);
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  Checker checker;
  checker.ratio = std::atof(argv[4]);
  if (shot.isNull() || checker.ratio <= 0) {
    std::fprintf(stderr, "gribolin_test_lit: cannot read the screenshot, the trace or the ratio\n");
    return 2;
  }
  checker.width = shot.width();
  checker.height = shot.height();
  // Holder n shows the pictures of group n, all of one size; these are the
  // colours they have, and any of the palette's, which stars and phrases
  // are drawn in (a head's box from the trace may be a frame off the one
  // shown).
  std::array<QSet<QRgb>, 6> colours;
  for (QSet<QRgb>& c : colours) {
    for (int n = 0; n < 16; ++n) {
      const auto p = gribolin::PaletteColour(n);
      c.insert(qRgb(gribolin::redOf(p), gribolin::greenOf(p), gribolin::blueOf(p)));
    }
  }
  for (int n = 0; n < 36; ++n) {
    const QImage picture = QImage(QString("%1/Image1_%2.bmp").arg(argv[3]).arg(n, 2, 10, QChar('0')))
                               .convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
      std::fprintf(stderr, "gribolin_test_lit: no picture %d in %s\n", n, argv[3]);
      return 2;
    }
    checker.headWidth[n / 6] = picture.width();
    checker.headHeight[n / 6] = picture.height();
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) colours[n / 6].insert(picture.pixel(x, y) | 0xff000000u);
    }
  }

  std::vector<std::pair<int, int>> litPixels;
  for (int y = 0; y < shot.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x) {
      if (lit(row[x])) litPixels.emplace_back(x, y);
    }
  }

  // Each yield scored first on a sample of the lit pixels, then, if it
  // may beat the best so far, on all of them.
  auto misses = [&](const State& st, std::size_t step, std::size_t enough) {
    const Box phraseBox = checker.phrase(st);
    std::size_t missed = 0;
    for (std::size_t i = 0; i < litPixels.size() && missed < enough; i += step) {
      if (!checker.explained(st, phraseBox, litPixels[i].first, litPixels[i].second)) ++missed;
    }
    return missed;
  };
  std::size_t leastSampled = SIZE_MAX, least = SIZE_MAX;
  auto beyond = [](std::size_t n) { return n == SIZE_MAX ? n : n + 1; };
  int shownLine = 0;
  const bool read = replay(argv[2], [&](const State& st, int line) {
    const std::size_t sampled = misses(st, 31, beyond(leastSampled));
    if (sampled > leastSampled) return;
    leastSampled = sampled;
    // Later yields win ties: the screenshot was taken after the first ones.
    const std::size_t all = misses(st, 1, beyond(least));
    if (all > least) return;
    least = all;
    shownLine = line;
  });
  if (!read || shownLine == 0) {
    std::fprintf(stderr, "gribolin_test_lit: the trace cannot be read or has no yield\n");
    return 2;
  }
  State chosen;
  replay(argv[2], [&](const State& st, int line) {
    if (line == shownLine) chosen = st;
  });
  const State* shown = &chosen;
  std::vector<std::pair<int, int>> unexplained;
  const Box shownPhrase = checker.phrase(chosen);
  for (const auto& [x, y] : litPixels) {
    if (!checker.explained(chosen, shownPhrase, x, y)) unexplained.emplace_back(x, y);
  }
  std::printf("state %d\nunexplained %zu", shownLine, unexplained.size());
  for (std::size_t i = 0; i < unexplained.size() && i < 8; ++i) {
    std::printf(" %d,%d", unexplained[i].first, unexplained[i].second);
  }
  std::printf("\n");

  // The heads: lit where the screen shows them, in their own colours only
  // (a picture smoothed between pixels has colours none of its pixels has,
  // nor the palette).
  int heads = 0, onScreen = 0;
  std::vector<std::pair<int, int>> smoothed;
  for (int n = 0; n < 6; ++n) {
    Box b = checker.head(*shown, n);
    const long whole = static_cast<long>(b.right - b.left) * (b.bottom - b.top);
    b = Box{std::max(0, b.left + 2), std::max(0, b.top + 2), std::min(checker.width, b.right - 2),
            std::min(checker.height, b.bottom - 2)};
    if (b.empty()) continue;
    std::size_t inBox = 0, litInBox = 0;
    for (int y = b.top; y < b.bottom; ++y) {
      for (int x = b.left; x < b.right; ++x) {
        bool other = false;
        for (int m = 0; m < 6; ++m) other = other || (m != n && checker.head(*shown, m).contains(x, y));
        if (other) continue;
        ++inBox;
        const QRgb c = shot.pixel(x, y) | 0xff000000u;
        if (lit(c)) ++litInBox;
        if (!colours[n].contains(c)) smoothed.emplace_back(x, y);
      }
    }
    // Heads mostly on the screen (not a sliver of one coming round an
    // edge) are lit in some 10 % of their box (at a ratio of 1.5 the
    // picture fills less of it).
    const long seen = static_cast<long>(b.right - b.left) * (b.bottom - b.top);
    if (seen * 2 < whole) continue;
    ++onScreen;
    if (inBox > 0 && litInBox * 10 >= inBox) ++heads;
  }
  std::printf("heads %d %d\nsmoothed %zu", heads, onScreen, smoothed.size());
  for (std::size_t i = 0; i < smoothed.size() && i < 8; ++i)
    std::printf(" %d,%d", smoothed[i].first, smoothed[i].second);
  std::printf("\n");

  // The phrase's glyphs: one colour, without the shades anti-aliasing gives.
  const Box phraseBox = checker.phrase(*shown);
  QSet<QRgb> phraseColours;
  for (const auto& [x, y] : litPixels) {
    if (phraseBox.contains(x, y) && !checker.inHead(*shown, x, y) && !checker.star(*shown, x, y)) {
      phraseColours.insert(shot.pixel(x, y));
    }
  }
  std::printf("phrase %lld\n", static_cast<long long>(phraseColours.size()));
  // At a whole-number ratio, text drawn at the logical resolution and then
  // enlarged comes in squares of that many device pixels, each all lit or
  // all dark.  Drawn at the display's own, its glyphs have finer steps.
  const int k = static_cast<int>(std::lround(checker.ratio));
  long finer = 0;
  for (const auto& [x, y] : litPixels) {
    if (k < 2 || !phraseBox.contains(x, y) || checker.inHead(*shown, x, y) || checker.star(*shown, x, y)) continue;
    const int left = x - x % k, top = y - y % k;
    bool whole = true;
    for (int dy = 0; dy < k; ++dy) {
      for (int dx = 0; dx < k; ++dx)
        whole = whole && shot.valid(left + dx, top + dy) && lit(shot.pixel(left + dx, top + dy));
    }
    if (!whole) ++finer;
  }
  std::printf("finer %ld\n", finer);

  std::array<int, 4> stars{};
  for (const auto& [x, y] : litPixels) {
    if (checker.inHead(*shown, x, y) || phraseBox.contains(x, y) || !checker.star(*shown, x, y)) continue;
    ++stars[(x * 2 >= checker.width ? 1 : 0) + (y * 2 >= checker.height ? 2 : 0)];
  }
  std::printf("stars %d %d %d %d\n", stars[0], stars[1], stars[2], stars[3]);
  return 0;
}
