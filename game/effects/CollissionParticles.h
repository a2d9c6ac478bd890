#pragma once
/*
 * One impact effect of VehicleVFX, chosen for a contact with an object on one
 * of CollisionLayer's layers whose strength (m/s) lies in
 * [MinMagnitudeCollision, MaxMagnitudeCollision). Lists of these are searched
 * in order; the first match wins.
 */
#include <limits>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/render/components/ParticleSystem.h"

namespace Rovan {

struct CollissionParticles {
  engine::Ref<engine::ParticleSystem> Particles;
  engine::LayerMask CollisionLayer = engine::LayerMask::All();
  /// Inclusive lower bound of the strength (m/s).
  float MinMagnitudeCollision = 0.0f;
  /// Exclusive upper bound of the strength (m/s); may be +infinity.
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

  bool Matches(int layer, float magnitude) const {
    return CollisionLayer.Contains(layer) && magnitude >= MinMagnitudeCollision && magnitude < MaxMagnitudeCollision;
  }

  template <class B>
  static void Reflect(B& b) {
    b.Field("Particles", &CollissionParticles::Particles);
    b.Field("CollisionLayer", &CollissionParticles::CollisionLayer);
    b.Field("MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision);
    b.Field("MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
  }
};

}  // namespace Rovan
