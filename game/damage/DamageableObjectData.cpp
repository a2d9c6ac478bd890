#include "game/damage/DamageableObjectData.h"

namespace Rovan {

void DamageableObjectData::ApplyDamage() {
  // A part destroyed since the pass began (a panel torn off) takes no damage.
  if (Damage > 0.0f)
    if (Rovan::DamageableObject* part = DamageableObject.Live()) part->SetDamage(Damage);
  Damage = 0.0f;
}

}  // namespace Rovan
