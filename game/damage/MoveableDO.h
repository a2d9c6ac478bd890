#pragma once
/*
 * A damageable part that nearby impacts also push aside (wheels derive from
 * it). The deformation code calls MoveObject with a displacement already in
 * the part's own axes and scaled for one impact.
 */
#include "game/damage/DamageableObject.h"

namespace Rovan {

class MoveableDO : public DamageableObject {
 public:
  /// Adds damageVelocity (m) to the local position, with no limit.
  virtual void MoveObject(const engine::Vector3& damageVelocity);

  template <class B>
  static void Reflect(B& b) {
    DamageableObject::Reflect(b);
  }
};

}  // namespace Rovan
