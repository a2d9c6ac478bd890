/*
 * Answers input queries from the installed source, reading it afresh on each call and keeping no
 * readings. The queries that use the source test it for null first, so they may be called before
 * one is installed.
 */
#include "game/core/InputHelper.h"

#include <cmath>

#include "engine/app/Application.h"

namespace Rovan {

using engine::Vector2;
using engine::Vector3;

Vector3 InputHelper::GetAccelerometerData() {
  if (!sSource || !sSource->HasAccelerometer()) return Vector3(0.0f);
  const Vector3 a = sSource->Acceleration();
  // One bad axis discards the whole reading, so callers never receive NaN or infinity.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return Vector3(0.0f);
  return a;
}

Vector2 InputHelper::GetNearestTouchPosition(const Vector2& pos) {
  if (!engine::Application::IsMobilePlatform()) return sSource ? sSource->MousePosition() : Vector2(0.0f);
  Vector2 nearest(0.0f);
  if (!sSource) return nearest;
  float best = engine::math::cInfinity;
  const int count = sSource->TouchCount();
  for (int i = 0; i < count; ++i) {
    const Vector2 p = sSource->TouchPosition(i);
    // Squared distance ranks touches just as true distance does, without a square root.
    const float d = engine::math::SqrMagnitude(p - pos);
    if (d < best) {  // strict: a tie keeps the earlier touch
      best = d;
      nearest = p;
    }
  }
  return nearest;
}

bool InputHelper::EscapeWasPresed() { return sSource && sSource->EscapeWentDown(); }

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
  names.clear();
  return 0;
}

}  // namespace Rovan
