#pragma once
/*
 * Keeps an object pointing at a target (a guide arrow, a sign that turns to
 * the player). Runs in the late update, after everything that moves the
 * target or this object in the frame update.
 *
 * Each late update: v = target position - own position, in the parent's
 * space (rotation only, so the offset stays in metres); the local rotation
 * becomes LookRotation(v + LocalPositionOffset, world up) followed by
 * Euler(RotationOffset) (degrees, applied in the object's own frame).
 *
 * "World up" is the world's +y expressed in the parent's space, so the object
 * stays upright in the world also under a tilted parent. A root object uses
 * the world as its parent. With no live target, or with the target exactly at
 * the aim point, the rotation is left as it is; a missing target is reported
 * once per loss. ParentTransform is authored data only; the actual parent is
 * always used.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace Rovan::UI {

class LookAtTransform : public engine::Behaviour {
 public:
  /// What to point at.
  engine::Ref<engine::Transform> TargetTransform;
  /// Added to the vector to the target, in the parent's space (m).
  engine::Vector3 LocalPositionOffset{0.0f};
  /// Extra rotation after the look rotation, Euler degrees.
  engine::Vector3 RotationOffset{0.0f};
  /// Not consulted: the object's actual parent is used.
  engine::Ref<engine::Transform> ParentTransform;

  void OnLateUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("TargetTransform", &LookAtTransform::TargetTransform);
    b.Field("LocalPositionOffset", &LookAtTransform::LocalPositionOffset);
    b.Field("RotationOffset", &LookAtTransform::RotationOffset);
    b.Field("ParentTransform", &LookAtTransform::ParentTransform);
  }

 private:
  bool mReportedNoTarget = false;
};

}  // namespace Rovan::UI
