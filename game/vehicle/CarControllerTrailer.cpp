// CarController: the trailer hitch (trigger handlers and the couple command).
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/core/ActionExtentions.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/TrailerController.h"

namespace Rovan {

// The latest matching trigger wins: it replaces the trailer remembered before. Colliders without a
// rigid body are ignored, since the trailer is looked up on the body's owner.
void CarController::OnTriggerEnter(engine::Collider& other) {
  VehicleController::OnTriggerEnter(other);
  if (!TrailerConnectorMask.Contains(other.Owner().Layer())) return;
  engine::RigidBody* body = other.AttachedRigidBody();
  if (!body) return;
  mCanConnectTrailer = true;
  mNearestTrailer.Reset(body->Owner().GetComponent<TrailerController>());
}

void CarController::OnTriggerExit(engine::Collider& other) {
  VehicleController::OnTriggerExit(other);
  // A coupled trailer keeps its hitch in reach whatever the triggers report.
  if (mConnectedTrailer) return;
  if (!TrailerConnectorMask.Contains(other.Owner().Layer())) return;
  mCanConnectTrailer = false;
  mNearestTrailer.Reset();
}

// One command for both ways: a coupled trailer is released first, even if another is in reach, so
// swapping trailers takes two calls.
void CarController::TryConnectDisconnectTrailer() {
  TrailerController* coupled = mConnectedTrailer.Live();
  TrailerController* nearest = mNearestTrailer.Live();
  if (!coupled && !nearest) return;
  if (coupled) {
    coupled->ConnectVehicle(nullptr);
    mConnectedTrailer.Reset();
  } else {
    // Set before ConnectVehicle, so a trigger exit arriving during that call already finds the
    // trailer coupled.
    mConnectedTrailer.Reset(nearest);
    nearest->ConnectVehicle(this);
  }
  // Raised after coupling and uncoupling alike, with no argument to tell which.
  ActionExtentions::SafeInvoke(OnConnectTrailer);
}

}  // namespace Rovan
