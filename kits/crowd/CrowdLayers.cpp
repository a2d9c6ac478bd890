/*
 * Turns off two layer pairs in the physics world, using the people-people pair as the sign that
 * this has been done already.
 */
#include "kits/crowd/CrowdLayers.h"

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::crowd {

void ConfigureCrowdLayers(Runtime& runtime) {
  PhysicsWorld& world = PhysicsWorld::Of(runtime);
  if (!world.LayerCollides(cPeopleLayer, cPeopleLayer)) return;
  // A name already given to either layer is kept.
  if (Layers::LayerToName(cPeopleLayer).empty()) Layers::SetLayerName(cPeopleLayer, "People");
  if (Layers::LayerToName(cRagdollLayer).empty()) Layers::SetLayerName(cRagdollLayer, "Ragdoll");
  world.SetLayerCollision(cPeopleLayer, cPeopleLayer, false);
  world.SetLayerCollision(cPeopleLayer, cRagdollLayer, false);
}

}  // namespace engine::crowd
