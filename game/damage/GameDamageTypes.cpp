#include "game/damage/GameDamageTypes.h"

#include "engine/core/ComponentType.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/MoveableDO.h"

namespace Rovan {

void RegisterGameDamageTypes() {
  engine::TypeRegistry::Register<DamageableObject>("DamageableObject");
  engine::TypeRegistry::Register<MoveableDO>("MoveableDO");
}

}  // namespace Rovan
