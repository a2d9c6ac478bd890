#include "kits/crowd/TrafficCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine::crowd {

void TrafficCar::OnCreate() { TagColliders("Car"); }

void TrafficCar::OnStart() {
  mBody = GetComponent<RigidBody>();
  mPhysics = &PhysicsWorld::Of(GetRuntime());
  JoinLane();
}

float TrafficCar::Speed() const {
  const RigidBody* body = mBody.Live();
  return body ? glm::dot(body->Velocity(), GetTransform().Forward()) : 0.0f;
}

void TrafficCar::OnFixedStep() {
  TrafficLane* lane = CurrentLane();
  if (!lane) {
    mDrive = TrafficDrive{0.0f, 0.0f, 1.0f};
    return;
  }
  const Transform& t = GetTransform();
  SetDistance(lane->Project(t.Position()));
  const float v = Speed();

  // Steering: pure pursuit from the rear axle (half the wheelbase behind the
  // car's origin) of a point 3.5..15 m ahead of it, further at speed.
  const float look = std::clamp(2.5f + 0.5f * std::fabs(v), 3.5f, 15.0f);
  const Vector3 rear = t.Position() - t.Forward() * (0.5f * Wheelbase);
  const Vector3 local = glm::inverse(t.Rotation()) * (PointAhead(look - 0.5f * Wheelbase) - rear);
  const float alpha = std::atan2(local.x, local.z);
  const float angle = std::atan(2.0f * Wheelbase * std::sin(alpha) / look);
  mDrive.steer = std::clamp(glm::degrees(angle) / std::max(MaxSteerAngle, 1.0f), -1.0f, 1.0f);

  // Anything solid in its path that is not an agent of its lanes (the
  // player's car, a wreck): a ray from the front bumper towards the pursuit
  // point, as far as it needs to stop and keep its gap.
  if (mPhysics) {
    const Vector3 fwd = t.Forward();
    const Vector3 origin = t.Position() + fwd * (0.5f * Length + 0.1f) + Vector3(0.0f, 0.6f, 0.0f);
    Vector3 dir = PointAhead(look) - origin;
    dir.y = 0.0f;
    const float range = std::min(35.0f, v * v / (2.0f * std::max(Deceleration, 0.1f)) + StandstillGap + 6.0f);
    RaycastHit hit;
    const bool seen = glm::length(dir) > 0.1f &&
                      mPhysics->Raycast(origin, glm::normalize(dir), hit, range, LayerMask::DefaultRaycast(),
                                        TriggerQuery::Ignore, mBody.Live());
    SetObstacleAhead(seen ? hit.distance : 1e30f);
  }

  // Pedals: proportional to the speed error, a light throttle to hold a speed.
  const float target = TargetSpeed(v);
  const float error = target - v;
  if (target < 0.3f && v < 1.0f) {
    mDrive.throttle = 0.0f;
    mDrive.brake = 1.0f;
  } else if (error > 0.0f) {
    mDrive.throttle = std::clamp(0.15f + 0.35f * error, 0.0f, 1.0f);
    mDrive.brake = 0.0f;
  } else if (error < -0.6f || (target < 3.0f && error < -0.1f)) {
    // Slowing for a stop: no dead band, so it never creeps over the line.
    mDrive.throttle = 0.0f;
    mDrive.brake = std::clamp((target < 3.0f ? 0.2f : 0.0f) + 0.4f * -error, 0.0f, 1.0f);
  } else {
    mDrive.throttle = 0.1f;
    mDrive.brake = 0.0f;
  }
}

void TrafficCar::Teleport(const Vector3& p, const Vector3& dir) {
  const Quaternion q = math::LookRotation(Vector3(dir.x, 0.0f, dir.z));
  const float v = Speed();
  GetTransform().SetPositionAndRotation(p, q);
  if (RigidBody* body = mBody.Live()) {
    body->SetVelocity(Vector3(dir.x, 0.0f, dir.z) * std::max(v, 0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
  }
}

}  // namespace engine::crowd
