#pragma once
/*
 * The physics layers of the kit's pedestrians. The root's trigger is on
 * cPeopleLayer, the ragdoll's limbs on cRagdollLayer. Pedestrians' triggers do
 * not hear each other nor any ragdoll limb (their own included), so a crowd
 * waiting at a kerb costs no trigger pairs; limbs still collide with the world
 * and, once a ragdoll falls, with each other and with cars.
 */
namespace engine {
class Runtime;
}

namespace engine::crowd {

inline constexpr int cPeopleLayer = 9;
inline constexpr int cRagdollLayer = 10;

/// Names the layers and sets their collision pairs in the runtime's physics world (idempotent).
void ConfigureCrowdLayers(Runtime& runtime);

}  // namespace engine::crowd
