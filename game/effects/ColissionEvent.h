#pragma once
/*
 * One impact or scraping clip of VehicleSFX, chosen for a contact with an
 * object on one of CollisionMask's layers whose strength (relative speed,
 * m/s) lies in [MinMagnitudeCollision, MaxMagnitudeCollision). The upper
 * bound may be "Infinity" in data files. Lists of these are searched in
 * order; the first match wins.
 */
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"

namespace Rovan {

struct ColissionEvent {
  engine::Ref<engine::AudioClip> AudioClip;
  engine::LayerMask CollisionMask = engine::LayerMask::All();
  /// Inclusive lower bound of the strength (m/s).
  float MinMagnitudeCollision = 0.0f;
  /// Exclusive upper bound of the strength (m/s); may be +infinity.
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

  bool Matches(int layer, float magnitude) const {
    return CollisionMask.Contains(layer) && magnitude >= MinMagnitudeCollision && magnitude < MaxMagnitudeCollision;
  }

  template <class B>
  static void Reflect(B& b) {
    b.Field("AudioClip", &ColissionEvent::AudioClip);
    b.Field("CollisionMask", &ColissionEvent::CollisionMask);
    b.Field("MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision);
    b.Field("MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
  }
};

}  // namespace Rovan
