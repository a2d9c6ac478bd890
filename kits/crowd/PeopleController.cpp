/*
 * Turns the walker's distance along its lane into a pose and an animation. Each fixed step
 * advances the walker, samples the path through Target, moves mPosition and mYaw towards the
 * result at limited rates and hands them to Pose. The smoothed pose is kept here, not read back
 * from the transform.
 */
#include "kits/crowd/PeopleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/Animator.h"
#include "kits/crowd/RagdollRig.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"

namespace engine::crowd {

namespace {
constexpr int cWalking = Animator::Hash("Walking");
constexpr float cRadToDeg = 57.2957795f;

// Measured from +z towards +x, so (1, 0, 0) gives 90; YawRotation turns +z back to that direction.
float YawOf(const Vector3& d) { return std::atan2(d.x, d.z) * cRadToDeg; }
Quaternion YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0.0f, 1.0f, 0.0f)); }
}  // namespace

void PeopleController::OnCreate() {
  mWalker = Ref<Walker>(GetComponent<Walker>());
  mBody = Ref<RigidBody>(GetComponent<RigidBody>());
  mAnimator = Ref<Animator>(GetComponent<Animator>());
}

void PeopleController::OnStart() {
  Vector3 p, d;
  if (!Target(p, d)) return;
  mPosition = p;
  mYaw = YawOf(d);
  Pose(mPosition, YawRotation(mYaw));
  mPlaced = true;
}

bool PeopleController::Target(Vector3& position, Vector3& direction) {
  const Walker* w = mWalker.Live();
  if (!w) return false;
  const PathFollower f = w->pathFollower();
  const WalkPath* path = f.path.Live();
  if (!path || !path->GetLane(f.lane)) return false;
  position = path->Sample(f.lane, w->Distance(), mSegment, direction);
  return true;
}

void PeopleController::Pose(const Vector3& position, const Quaternion& rotation) {
  if (RigidBody* b = mBody.Live(); b && b->IsKinematic()) {
    b->MovePosition(position);
    b->MoveRotation(rotation);
  } else {
    GetTransform().SetPositionAndRotation(position, rotation);
  }
}

void PeopleController::OnDisable() {
  // Only a component switched off on a living, active object counts as a hit.
  if (Owner().IsDestroyRequested() || !Owner().ActiveInHierarchy()) return;
  if (RagdollRig* rig = GetComponent<RagdollRig>()) rig->Activate();
}

void PeopleController::OnFixedStep() {
  Walker* w = mWalker.Live();
  if (!w || !w->Enabled()) return;
  const float dt = GetTime().FixedDelta();
  const int laneBefore = w->pathFollower().lane;
  w->Advance(w->currentSpeed() * dt);
  // mSegment is carried between Sample calls for one lane; a lane change starts it over.
  if (w->pathFollower().lane != laneBefore) mSegment = 0;
  Vector3 target, direction;
  if (!Target(target, direction)) return;
  // Covers a walker that had no lane at start: the first valid target is taken at once instead of
  // being chased from the origin.
  if (!mPlaced) {
    mPosition = target;
    mYaw = YawOf(direction);
    mPlaced = true;
  }
  const float speed = w->currentSpeed();
  // At 1.35 m/s and a 0.02 s step the root may move 0.064 m.
  mPosition = math::MoveTowards(mPosition, target, (2.0f * speed + 0.5f) * dt);
  // A standing pedestrian keeps its heading.
  if (speed >= Walker::cStopSpeed) mYaw = math::MoveTowardsAngle(mYaw, YawOf(direction), TurnRate * dt);
  Pose(mPosition, YawRotation(mYaw));

  if (Animator* a = mAnimator.Live(); a && a->Enabled()) {
    const bool walking = w->animState == WalkerAnim::Walk;
    if (walking != mWalkingShown || !mAnimatorSet) {
      a->SetBool(cWalking, walking);
      mWalkingShown = walking;
      mAnimatorSet = true;
    }
    // Walking at 2.7 m/s would need twice the default clip rate and is capped at 1.5.
    a->SetSpeed(walking ? std::clamp(speed / ClipWalkSpeed, 0.5f, 1.5f) : 1.0f);
  }
}

}  // namespace engine::crowd
