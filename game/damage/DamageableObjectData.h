#pragma once
/*
 * The damage one part collects during one damage pass. The damage controller
 * keeps one record per part, offers each impact's damage with TrySetMaxDamage
 * and ends the pass with ApplyDamage: the part takes the largest offer once,
 * never the sum (several contacts of one collision must not stack).
 */
#include "engine/core/Object.h"
#include "game/damage/DamageableObject.h"

namespace Rovan {

class DamageableObjectData {
 public:
  DamageableObjectData() = default;
  explicit DamageableObjectData(engine::Ref<Rovan::DamageableObject> damageableObject)
      : DamageableObject(std::move(damageableObject)) {}

  engine::Ref<Rovan::DamageableObject> DamageableObject;

  /// Keeps the larger of damage and the damage collected so far this pass.
  void TrySetMaxDamage(float damage) {
    if (damage > Damage) Damage = damage;
  }
  /// SetDamage(collected) when something was collected and the part still exists; resets.
  void ApplyDamage();

 private:
  float Damage = 0.0f;
};

}  // namespace Rovan
