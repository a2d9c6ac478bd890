#pragma once
/*
 * A kinematic prop that shuttles between two points at a constant speed
 * (m/s), turning back in the fixed step after it arrives. The end points are
 * authored in the parent's frame (world frame without a parent) and fixed in
 * world space at start: moving the parent later does not move them.
 *
 * Each fixed step moves the body by at most Speed x fixed step towards the
 * target, through the interpolated kinematic move (UseRBMovePosition) or by
 * setting its position. Points closer than 1e-5 m (squared distance below
 * 1e-10) count as equal. Without a rigid body on its object it does nothing.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include "engine/physics/RigidBody.h"

class MoveRB : public engine::Behaviour {
 public:
  engine::Vector3 StartPosition{0.0f};
  engine::Vector3 EndPosition{0.0f};
  float Speed = 10.0f;  ///< m/s
  bool UseRBMovePosition = false;

  void OnStart() override;
  void OnFixedStep() override;

  /// End point currently driven to (world space).
  engine::Vector3 Target() const { return TargetPosition; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("StartPosition", &MoveRB::StartPosition);
    b.Field("EndPosition", &MoveRB::EndPosition);
    b.Field("Speed", &MoveRB::Speed);
    b.Field("UseRBMovePosition", &MoveRB::UseRBMovePosition);
  }

 private:
  engine::Vector3 GlobalStartPosition{0.0f};
  engine::Vector3 GlobalEndPosition{0.0f};
  engine::Vector3 TargetPosition{0.0f};
  engine::Ref<engine::RigidBody> RB;
};
