/*
 * Moves a cyclist along its lane: each fixed step brings the speed towards the target, adds speed
 * times dt to the lane distance and poses the body at the resulting point.
 */
#include "kits/crowd/Bicycle.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

namespace engine::crowd {

void Bicycle::OnCreate() { TagColliders("Bcycle"); }

void Bicycle::OnStart() {
  mBody = GetComponent<RigidBody>();
  JoinLane();
}

void Bicycle::OnFixedStep() {
  if (!CurrentLane()) return;
  const float dt = GetTime().FixedDelta();
  const float target = TargetSpeed(mSpeed);
  // The floor of 0.1 keeps braking possible when HardDeceleration is zero or negative. With the
  // defaults, a 0.02 s step gains at most 0.024 m/s or loses 0.08.
  const float rate = target > mSpeed ? Acceleration : std::max(HardDeceleration, 0.1f);
  mSpeed = math::MoveTowards(mSpeed, target, rate * dt);
  SetDistance(DistanceOnLane() + mSpeed * dt);
  Pose(PointAhead(0.0f), DirectionAhead(0.0f));
}

void Bicycle::Pose(const Vector3& p, const Vector3& dir) {
  // Dropping the vertical part keeps the bicycle upright on slopes.
  const Quaternion q = math::LookRotation(Vector3(dir.x, 0.0f, dir.z));
  if (RigidBody* body = mBody.Live(); body && body->IsKinematic()) {
    body->MovePosition(p);
    body->MoveRotation(q);
  } else {
    GetTransform().SetPositionAndRotation(p, q);
  }
}

void Bicycle::Teleport(const Vector3& p, const Vector3& dir) {
  const Quaternion q = math::LookRotation(Vector3(dir.x, 0.0f, dir.z));
  if (RigidBody* body = mBody.Live()) {
    body->SetPosition(p);
    body->SetRotation(q);
  } else {
    GetTransform().SetPositionAndRotation(p, q);
  }
}

}  // namespace engine::crowd
