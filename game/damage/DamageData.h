#pragma once
/*
 * One impact as the vehicle's damage controller queues it: where the hit
 * landed, how hard and in which direction, all in world space. The collision
 * intake writes one record per contact (at most MaxContactPoints per
 * collision); the damage pass applies them in queue order and hands each
 * applied record to OnDamageAction listeners (sounds, effects).
 */
#include "engine/core/Math.h"

namespace Rovan {

struct DamageData {
  /// Contact point (world, m).
  engine::Vector3 DamagePoint{0.0f};
  /// Direction and strength of the hit: the relative velocity (m/s) or the
  /// contact impulse x 0.001 (kN s), pointing into the vehicle.
  engine::Vector3 DamageForce{0.0f};
  /// Contact normal (unit, into the vehicle), or the impulse direction.
  engine::Vector3 SurfaceNormal{0.0f};
  /// 1, or sqrt(other mass / own mass) for a body lighter than a tenth of the vehicle.
  float MassFactor = 1.0f;
  /// 1 / the number of contacts the collision was split into; scales part damage only.
  float DamageMultiplier = 1.0f;
};

}  // namespace Rovan
