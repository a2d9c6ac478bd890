/*
 * Finds the vehicle among its ancestors once at start, then on each fixed step pushes that
 * vehicle's body with a speed-scaled force turned from local into world axes.
 */
#include "game/vehicle/AerodynamicForce.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void AerodynamicForce::OnStart() {
  mVehicle.Reset(GetComponentInParent<VehicleController>());
  if (!mVehicle) {
    engine::Log::Error("VehicleController not found");
    GetRuntime().Destroy(*this);
  }
}

void AerodynamicForce::OnFixedStep() {
  VehicleController* vehicle = mVehicle.Live();
  engine::RigidBody* rb = vehicle ? vehicle->RB() : nullptr;
  // Covers both a vehicle that is gone and one without a body.
  if (!rb) return;
  // A MaxSpeed of 0 (or less) means full force at any speed.
  const float scale = MaxSpeed > 0.0f ? engine::math::Clamp01(vehicle->CurrentSpeed() / MaxSpeed) : 1.0f;
  const engine::Transform& t = GetTransform();
  // At 50 m/s with the defaults the scale is 0.5, giving -500 N along the local up axis.
  const engine::Vector3 force = t.TransformDirection(engine::Vector3(0.0f, MaxUpForce, MaxForvardForce)) * scale;
  // One non-finite component drops the whole force for this step, keeping it out of the body's
  // motion.
  if (std::isfinite(force.x) && std::isfinite(force.y) && std::isfinite(force.z))
    rb->AddForceAtPosition(force, t.Position(), engine::ForceMode::Force);
}

}  // namespace Rovan
