#include "scene/animation.h"

#include "scene/numbers.h"

namespace gribolin {

void animationStage(Scene& scene) {
  std::int16_t& slot = scene.state.frameSlot;
  // The advance comes before the use: the first frame animates foto(1).
  slot = slot < 5 ? static_cast<std::int16_t>(slot + 1) : std::int16_t{0};
  const float f = Int(scene.platform.Rnd() * 6.0f);
  const std::int16_t store = toInt16(static_cast<float>(6 * slot) + f);
  scene.platform.SetPicture(foto(slot), store);
}

}  // namespace gribolin
