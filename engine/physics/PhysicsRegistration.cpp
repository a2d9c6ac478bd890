/*
 * Fills the type registry with the physics component types, each bound to a string name under
 * which it can be looked up.
 */
#include "engine/physics/PhysicsRegistration.h"

#include "engine/core/ComponentType.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

// A C++ class can be renamed freely while its string stays the same, but a changed string no
// longer matches data written with the old one.
void RegisterPhysicsTypes() {
  TypeRegistry::Register<RigidBody>("RigidBody");
  TypeRegistry::Register<BoxCollider>("BoxCollider");
  TypeRegistry::Register<SphereCollider>("SphereCollider");
  TypeRegistry::Register<CapsuleCollider>("CapsuleCollider");
  TypeRegistry::Register<MeshCollider>("MeshCollider");
  TypeRegistry::Register<TerrainCollider>("TerrainCollider");
  TypeRegistry::Register<HingeJoint>("HingeJoint");
  TypeRegistry::Register<ConfigurableJoint>("ConfigurableJoint");
  TypeRegistry::Register<CharacterMover>("CharacterMover");
  TypeRegistry::Register<WheelCollider>("WheelCollider");
}

}  // namespace engine
