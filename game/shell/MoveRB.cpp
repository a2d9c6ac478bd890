/*
 * Drives a rigid body back and forth between two world points worked out once at start. Each fixed
 * step first picks the target and then takes one bounded step towards it. The target is the only
 * state that changes along the way; the direction follows from which end it equals.
 */
#include "game/shell/MoveRB.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

namespace {
constexpr float cEqualSq = 1e-10f;  // m^2
bool Same(const engine::Vector3& a, const engine::Vector3& b) {
  const engine::Vector3 d = a - b;
  return glm::dot(d, d) < cEqualSq;
}
}  // namespace

void MoveRB::OnStart() {
  const engine::Transform* parent = GetTransform().Parent();
  GlobalStartPosition = parent ? parent->TransformPoint(StartPosition) : StartPosition;
  GlobalEndPosition = parent ? parent->TransformPoint(EndPosition) : EndPosition;
  RB.Reset(GetComponent<engine::RigidBody>());
  // Setting the position directly, a pending interpolated move would undo the
  // first step's move, so the direct mode places the body directly as well.
  if (engine::RigidBody* rb = RB.Live()) {
    if (UseRBMovePosition) {
      rb->MovePosition(GlobalStartPosition);
    } else {
      rb->SetPosition(GlobalStartPosition);
    }
  }
  TargetPosition = GlobalEndPosition;
}

void MoveRB::OnFixedStep() {
  engine::RigidBody* rb = RB.Live();
  if (!rb) return;
  const engine::Vector3 position = rb->Position();
  if (Same(position, TargetPosition))
    TargetPosition = Same(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
  // At 10 m/s and a fixed step of 0.02 s this is 0.2 m. MoveTowards stops at the target instead of
  // passing it, which lets the arrival test above succeed.
  const float maxStep = Speed * GetRuntime().GetTime().FixedDelta();
  const engine::Vector3 next = engine::math::MoveTowards(position, TargetPosition, maxStep);
  if (UseRBMovePosition) {
    rb->MovePosition(next);
  } else {
    rb->SetPosition(next);
  }
}
