/*
 * Blends the two axis ratios as logarithms and falls back to 1.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine::ui {

using namespace engine::math;

float CanvasScaler::ScaleFactorFor(const Vector2& screen) const {
  float s = 1.0f;
  if (mMode == ScaleMode::ConstantPixelSize) {
    s = mScaleFactor;
  } else if (mReference.x > 0.0f && mReference.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f) {
    const float logW = std::log2(screen.x / mReference.x);
    const float logH = std::log2(screen.y / mReference.y);
    // For 3840 by 1080 against 1920 by 1080, logW is 1 and logH is 0; match 0.5 gives 2^0.5, about
    // 1.41.
    s = std::exp2(logW + (logH - logW) * Clamp01(mMatch));
  }
  return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

}  // namespace engine::ui
