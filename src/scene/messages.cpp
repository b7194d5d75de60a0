#include "scene/messages.h"

#include <array>
#include <cstddef>
#include <string>

#include "platform/palette.h"
#include "scene/numbers.h"

namespace gribolin {

const char* const phrases[kPhraseCount] = {
    "Mamma mia, dai!!",
    "Che bella giornata per volare!!",
    "Ma guarda un po' chi si vede da queste parti!!!",
    "Evviva",
    "Forza, non mollare!!!",
    "Che bello!",
    "Attenzione, arrivo di volata!!!",
    "Accidenti, che testone duro!!",
    "Ehi tu, smettila di ridere!!!",
    "Santo cielo, che gran baccano!!",
    "Basta! Adesso mi arrabbio, eh!",
};

namespace {

// Each phrase once as the string PrintLine takes, so that printing one, as
// the saver does every frame, makes no copy of it.
const std::string& phraseText(int n) {
  static const std::array<std::string, kPhraseCount> texts = [] {
    std::array<std::string, kPhraseCount> all;
    for (int i = 0; i < kPhraseCount; ++i) all[static_cast<std::size_t>(i)] = phrases[i];
    return all;
  }();
  return texts[static_cast<std::size_t>(n)];
}

void printPhrase(Platform& p, float index) {
  // The index is a Single; only the whole numbers 0 to 10 name a phrase.
  if (index >= 0.0f && index <= 10.0f && index == Int(index)) {
    p.PrintLine(Obj::Form1, phraseText(static_cast<int>(index)));
  }
}

// Never black (0) or white (15).
COLORREF newColour(Platform& p) { return PaletteColour(1 + static_cast<int>(Int(p.Rnd() * 14.0f))); }

void placeCursor(Platform& p, const float* cells) {
  p.SetCurrentX(Obj::Form1, cells[1]);
  p.SetCurrentY(Obj::Form1, cells[2]);
}

}  // namespace

void messageStage(Scene& scene, std::int16_t& tickPending) {
  Platform& p = scene.platform;
  float* cells = scene.state.msgState;
  if (tickPending == 0) {
    placeCursor(p, cells);
    p.SetForeColor(Obj::Form1, newColour(p));
    printPhrase(p, cells[3]);
    return;
  }
  tickPending = 0;
  // Printing the same glyphs in black wipes exactly what was drawn.
  placeCursor(p, cells);
  p.SetForeColor(Obj::Form1, PaletteColour(0));
  printPhrase(p, cells[3]);
  const float rx = p.Rnd();
  cells[1] = 1.0f + Int(rx * p.ScreenMetrics().width);
  const float ry = p.Rnd();
  cells[2] = 1.0f + Int(ry * p.ScreenMetrics().height);
  placeCursor(p, cells);
  p.SetForeColor(Obj::Form1, newColour(p));
  const float k = Int(p.Rnd() * 10.0f) + 1.0f;
  cells[3] = k;
  printPhrase(p, k);
}

}  // namespace gribolin
