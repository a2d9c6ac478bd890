/*
 * Turns the object toward its target in each late update, working in the parent's space so that
 * the result can be written as a local rotation.
 */
#include "game/ui/LookAtTransform.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Rovan::UI {

namespace {
bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
constexpr float cMinAimLength = 1e-6f;  // m: closer than this the direction is undefined
}  // namespace

void LookAtTransform::OnLateUpdate() {
  const engine::Transform* target = TargetTransform.Live();
  if (!target) {
    if (!mReportedNoTarget) {
      engine::Log::Error("LookAtTransform {0}: no TargetTransform; the rotation is left as it is", Owner().Name());
      mReportedNoTarget = true;
    }
    return;
  }
  mReportedNoTarget = false;

  engine::Transform& self = GetTransform();
  engine::Vector3 toTarget = target->Position() - self.Position();
  engine::Vector3 up(0.0f, 1.0f, 0.0f);
  // Both vectors change space together; with up left in world space, a tilted parent would tilt
  // the result as well.
  if (const engine::Transform* parent = self.Parent()) {
    toTarget = parent->InverseTransformDirection(toTarget);
    up = parent->InverseTransformDirection(up);
  }
  const engine::Vector3 aim = toTarget + LocalPositionOffset;
  // The negated comparison also rejects a NaN length. A target at (0, 0, 2) from the object with
  // an offset of (0, 0, -2) gives a zero aim, so the previous rotation stays.
  if (!IsFinite(aim) || !IsFinite(RotationOffset) || !(engine::math::Magnitude(aim) > cMinAimLength)) return;
  self.SetLocalRotation(engine::math::LookRotation(aim, up) * engine::math::Euler(RotationOffset));
}

}  // namespace Rovan::UI
