#pragma once
/*
 * The maths of positional sound, shared by the audio system and its tests.
 *
 * Distance attenuation is the inverse-distance law clamped to the source's
 * range: g(d) = min / clamp(d, min, max). Full volume inside the minimum
 * distance, -6 dB per doubling of distance beyond it, and no further loss
 * past the maximum distance (the sound keeps the level it had there).
 *
 * Spatial blend b in [0, 1] mixes a 2D sound (b = 0: full volume, centred)
 * with the 3D one (b = 1): gain = lerp(1, g(d), b), and the panning direction
 * turns from straight ahead towards the true direction by the same factor.
 */
#include "engine/core/Math.h"

namespace engine {

struct SpatialResult {
  float gain = 1.0f;            ///< Attenuation factor, 0..1.
  Vector3 direction{0, 0, 1};   ///< Unit vector to the sound in the listener frame.
};

/// min / clamp(d, min, max); 1 for a non-positive or non-finite range.
float DistanceAttenuation(float distance, float minDistance, float maxDistance);

/// `relative` is the sound's position in the listener frame (m).
SpatialResult Spatialize(const Vector3& relative, float spatialBlend, float minDistance, float maxDistance);

}  // namespace engine
