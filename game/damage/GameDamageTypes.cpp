/*
 * Names the physics layer of hanging panels and enters six damage component classes in the type
 * registry, each under a string name.
 */
#include "game/damage/GameDamageTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Layers.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/GlassDO.h"
#include "game/damage/LightObject.h"
#include "game/damage/MoveableDO.h"
#include "game/damage/VehicleDamageController.h"

namespace Rovan {

void RegisterGameDamageTypes() {
  // DetachableObject::Loose() moves colliders to this layer by its number, 8, so the name has no
  // part in that step.
  engine::Layers::SetLayerName(DetachableObject::cHingedPanelLayer, DetachableObject::cHingedPanelLayerName);
  // The strings are independent of the class names: renaming a class must leave its string alone,
  // or data files stop matching.
  engine::TypeRegistry::Register<DamageableObject>("DamageableObject");
  engine::TypeRegistry::Register<MoveableDO>("MoveableDO");
  engine::TypeRegistry::Register<GlassDO>("GlassDO");
  engine::TypeRegistry::Register<DetachableObject>("DetachableObject");
  engine::TypeRegistry::Register<LightObject>("LightObject");
  engine::TypeRegistry::Register<VehicleDamageController>("VehicleDamageController");
}

}  // namespace Rovan
