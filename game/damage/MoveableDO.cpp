/*
 * Shifts a part by adding to its local position, so repeated impacts accumulate.
 */
#include "game/damage/MoveableDO.h"

#include "engine/core/Transform.h"

namespace Rovan {

void MoveableDO::MoveObject(const engine::Vector3& damageVelocity) {
  engine::Transform& t = GetTransform();
  t.SetLocalPosition(t.LocalPosition() + damageVelocity);
}

}  // namespace Rovan
