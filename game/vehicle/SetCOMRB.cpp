/*
 * Applies ComPos to the rigid body a single time at start, so changing ComPos afterwards does not
 * move the centre of mass.
 */
#include "game/vehicle/SetCOMRB.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

namespace Rovan {

void SetCOMRB::OnStart() {
  if (engine::RigidBody* rb = GetComponent<engine::RigidBody>()) {
    rb->SetCenterOfMass(ComPos);
    return;
  }
  engine::Log::Error("[{0}.SetCOMRB] Without Rigidbody", Owner().Name());
  GetRuntime().Destroy(*this);
}

}  // namespace Rovan
