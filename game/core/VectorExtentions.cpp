/*
 * Stateless vector arithmetic; the caller keeps the target's old position between calls.
 */
#include "game/core/VectorExtentions.h"

#include <cmath>

using engine::Vector3;

Vector3 VectorExtentions::ZeroHeight(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

Vector3 VectorExtentions::SuperSmoothLerp(const Vector3& currentPos, const Vector3& targetOldPos,
                                          const Vector3& targetCurrentPos, float time, float speed) {
  const float k = time * speed;
  // The negated test also catches a NaN k, which a plain k <= 0 would let through to the division.
  if (!(k > 0.0f)) return currentPos;
  const Vector3 f = (targetCurrentPos - targetOldPos) / k;
  return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-k);
}
