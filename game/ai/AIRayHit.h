#pragma once
/*
 * One ray slot of an AI driver: the result of the last cast of that ray,
 * kept until the ray is cast again. Holds handles, so a collider or body
 * destroyed since the cast reads as gone.
 */
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"

namespace Rovan {

struct AIRayHit {
  /// The collider hit; empty after a miss.
  engine::Ref<engine::Collider> Collider;
  /// The hit collider's rigid body; may be empty on a hit (static geometry).
  engine::Ref<engine::RigidBody> RigidBody;
  /// Distance along the ray (m); 0 after a miss.
  float Distance = 0.0f;
  /// Where the ray started and ended (the hit point, or its full length), for the debug view.
  engine::Vector3 From{0.0f}, To{0.0f};

  bool Hit() const { return !Collider.IsEmpty(); }

  void Store(bool hit, const engine::RaycastHit& result, const engine::Vector3& from, const engine::Vector3& direction,
             float length) {
    Collider.Reset(hit ? result.collider : nullptr);
    RigidBody.Reset(hit ? result.rigidBody : nullptr);
    Distance = hit ? result.distance : 0.0f;
    From = from;
    To = from + direction * (hit ? result.distance : length);
  }
};

}  // namespace Rovan
