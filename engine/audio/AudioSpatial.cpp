/*
 * Turns an offset in the listener frame into a gain and a unit direction, keeping no state;
 * unusable numbers fall back to full volume, straight ahead.
 */
#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  if (!(minDistance > 0.0f) || !std::isfinite(minDistance) || !std::isfinite(distance)) return 1.0f;
  const float maxD = maxDistance > minDistance ? maxDistance : minDistance;
  // With a range of 2 to 10, distance 8 gives 0.25 and distance 50 gives 0.2.
  return minDistance / std::clamp(distance, minDistance, maxD);
}

SpatialResult Spatialize(const Vector3& relative, float spatialBlend, float minDistance, float maxDistance) {
  SpatialResult r;
  const float b = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
  if (b <= 0.0f) return r;
  const float d = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
  if (!std::isfinite(d)) return r;
  r.gain = 1.0f + (DistanceAttenuation(d, minDistance, maxDistance) - 1.0f) * b;
  // A sound at the listener's own position has no direction: keep it centred.
  if (d > 1e-4f) {
    const Vector3 ahead(0.0f, 0.0f, 1.0f);
    const Vector3 mixed = ahead + (relative / d - ahead) * b;
    const float m = std::sqrt(mixed.x * mixed.x + mixed.y * mixed.y + mixed.z * mixed.z);
    // A sound directly behind at blend 0.5 mixes to a zero vector, which cannot be normalised; the
    // default direction ahead stays.
    if (m > 1e-4f) r.direction = mixed / m;
  }
  return r;
}

}  // namespace engine
