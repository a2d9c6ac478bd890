#pragma once
/*
 * Moves a pedestrian by what its Walker decides and plays its animation:
 * each fixed step it advances the walker along its lane by the walker's
 * speed, carries the pedestrian's root there (through its kinematic rigid
 * body when it has one, so the trigger on it meets cars in the same step)
 * and turns it towards the walking direction at up to TurnRate degrees per
 * second. The root chases the lane point at up to 2x the walking speed plus
 * 0.5 m/s, so turning onto a partner lane at the end of an open path is a
 * few quick steps sideways, not a jump.
 *
 * The animator on the object gets the bool "Walking" (the walker's animState
 * is Walk) and plays the walk at the speed the pedestrian moves (its clip is
 * authored for WalkSpeed), so feet do not slide.
 *
 * Disabled (a pedestrian hit by a car) it leaves the root where it is and
 * hands the body over to the pedestrian's RagdollRig, if it has one (not
 * when it is disabled because its object is deactivated or destroyed).
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {
class Animator;
class RigidBody;
}  // namespace engine

namespace engine::crowd {

class Walker;

class PeopleController : public Behaviour {
 public:
  static constexpr int cExecutionOrder = 11;  ///< right after the walkers decide

  float TurnRate = 360.0f;  ///< degrees per second
  /// Speed (m/s) at which the walk clip plays at its authored rate.
  float ClipWalkSpeed = 1.35f;

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("TurnRate", &PeopleController::TurnRate, FieldRange{1.0, 10000.0})
        .Field("ClipWalkSpeed", &PeopleController::ClipWalkSpeed, FieldRange{0.1, 10.0});
  }

 private:
  /// The lane point and direction where the walker is now; false without a lane.
  bool Target(Vector3& position, Vector3& direction);
  void Pose(const Vector3& position, const Quaternion& rotation);

  Ref<Walker> mWalker;
  Ref<RigidBody> mBody;
  Ref<Animator> mAnimator;
  Vector3 mPosition{0.0f};
  float mYaw = 0.0f;  ///< degrees about up, clockwise from +z
  int mSegment = 0;
  bool mPlaced = false;
  bool mWalkingShown = false;
  bool mAnimatorSet = false;
};

}  // namespace engine::crowd
