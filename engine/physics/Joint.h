#pragma once
/*
 * Joints between a body and a connected body (or the world when none).
 *
 * A joint sits on an object with a RigidBody. Anchor is in the joint object's
 * local space (full TRS), ConnectedAnchor in the connected body's object local
 * space; without a connected body the joint holds the anchor to the world
 * point where it was at the capture (ConnectedAnchor unused).
 *
 * Rest pose: the pose of the joint's object relative to the connected body's
 * object (or to the world) is captured inside OnEnable and inside
 * SetConnectedBody, from the current poses after pending transform writes are
 * synced. Everything the joint holds is relative to that capture: the frame
 * on the connected side is the joint frame (Anchor, Axis, secondary axis)
 * carried through the captured relative pose, and with
 * AutoConfigureConnectedAnchor on the connected anchor is where the anchor is
 * in the captured pose. Later writes to Anchor, ConnectedAnchor, Axis,
 * AutoConfigureConnectedAnchor, EnableCollision or the secondary axis rebuild
 * the constraint for the next step from the captured pose; they never capture
 * again, so the bodies may be posed anywhere between the capture and the step.
 * A body whose centre of mass moves (explicitly or by its colliders changing)
 * has its joints rebuilt from the captured rest pose before the next step, so
 * the hinge line stays where it was.
 * When the connected body leaves the world its constraint goes with it; a
 * later rebuild without that body captures again and holds the object to the
 * world where it then is.
 * Other parameter writes take effect in the next step.
 *
 * Breaking: when the constraint force (N) or torque (N m) of a step exceeds
 * BreakForce / BreakTorque, the constraint is removed, OnJointBreak(force)
 * reaches the behaviours on the joint's object, and the joint component is
 * destroyed at the end of that fixed step.
 */
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

class btTypedConstraint;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  RigidBody* ConnectedBody() const { return mConnected.Live(); }
  /// Captures the current relative pose as the rest pose and rebuilds the joint now.
  void SetConnectedBody(RigidBody* body);
  Vector3 Anchor() const { return mAnchor; }
  void SetAnchor(const Vector3& local);
  Vector3 ConnectedAnchor() const { return mConnectedAnchor; }
  void SetConnectedAnchor(const Vector3& local);
  bool AutoConfigureConnectedAnchor() const { return mAutoConfigure; }
  void SetAutoConfigureConnectedAnchor(bool on);
  Vector3 Axis() const { return mAxis; }
  void SetAxis(const Vector3& local);
  bool EnableCollision() const { return mEnableCollision; }
  void SetEnableCollision(bool on);
  float BreakForce() const { return mBreakForce; }
  void SetBreakForce(float newtons);
  float BreakTorque() const { return mBreakTorque; }
  void SetBreakTorque(float newtonMetres);
  /// World position of the anchor.
  Vector3 WorldAnchor() const;
  /// True while the constraint is in the world.
  bool IsBuilt() const { return mConstraint != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("ConnectedBody", &Joint::mConnected);
    b.Field("Anchor", &Joint::mAnchor);
    b.Field("ConnectedAnchor", &Joint::mConnectedAnchor);
    b.Field("AutoConfigureConnectedAnchor", &Joint::mAutoConfigure);
    b.Field("Axis", &Joint::mAxis);
    b.Field("EnableCollision", &Joint::mEnableCollision);
    b.Field("BreakForce", &Joint::mBreakForce);
    b.Field("BreakTorque", &Joint::mBreakTorque);
  }

 protected:
  struct Frames;
  /// Builds the constraint for the given frames (in each body's centre-of-mass space).
  virtual std::unique_ptr<btTypedConstraint> Build(const Frames& frames) = 0;
  /// Per-step work before the solver (springs, parameter updates).
  virtual void OnPreStep(float /*dt*/) {}
  bool RejectFloat(const char* what, float v) const;
  void MarkRebuild();
  /// Parameter writes wake both bodies, so a sleeping pair reacts at the next step.
  void WakeBodies();
  btTypedConstraint* Constraint() const { return mConstraint.get(); }

 private:
  friend class PhysicsWorld;
  void TryCreate();
  /// Records the object's pose relative to the connected body (or the world) as the rest pose.
  void CaptureRest();
  bool RestIsFor(const RigidBody* connected) const;
  void DestroyConstraint();
  void PreStep(float dt);
  void CheckBreak(PhysicsWorld& world);

  PhysicsWorld* mWorld = nullptr;
  RigidBody* mBody = nullptr;
  std::unique_ptr<btTypedConstraint> mConstraint;
  struct Feedback;
  std::unique_ptr<Feedback> mFeedback;
  bool mPending = false;
  bool mBroken = false;
  // Rest pose: the object's rotation and position (rigid, no scale) in the
  // connected body's object frame, or in the world when mRestToBody is false.
  bool mHasRest = false;
  bool mRestToBody = false;
  Ref<RigidBody> mRestBody;
  Quaternion mRestRot{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 mRestPos{0.0f};

  Ref<RigidBody> mConnected;
  Vector3 mAnchor{0.0f};
  Vector3 mConnectedAnchor{0.0f};
  bool mAutoConfigure = true;
  Vector3 mAxis{1.0f, 0.0f, 0.0f};
  bool mEnableCollision = false;
  float mBreakForce = std::numeric_limits<float>::infinity();
  float mBreakTorque = std::numeric_limits<float>::infinity();

 protected:
  /// Secondary axis (local) for joints that need a full frame; default up.
  Vector3 mSecondaryAxis{0.0f, 1.0f, 0.0f};
};

/// Angular limits in degrees relative to the rest frame; bounciness 0..1.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  float bounciness = 0.0f;
  template <class B>
  static void Reflect(B& b) {
    b.Field("Min", &JointLimits::min);
    b.Field("Max", &JointLimits::max);
    b.Field("Bounciness", &JointLimits::bounciness);
  }
};
/// Spring toward targetPosition (degrees): N m per radian, damper N m s per radian.
struct JointSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;
  template <class B>
  static void Reflect(B& b) {
    b.Field("Spring", &JointSpring::spring, FieldRange{0.0, 1e10});
    b.Field("Damper", &JointSpring::damper, FieldRange{0.0, 1e9});
    b.Field("TargetPosition", &JointSpring::targetPosition);
  }
};

/// One rotational degree of freedom about Axis through the anchors.
class HingeJoint : public Joint {
 public:
  bool UseLimits() const { return mUseLimits; }
  void SetUseLimits(bool on);
  const JointLimits& Limits() const { return mLimits; }
  void SetLimits(const JointLimits& limits);
  bool UseSpring() const { return mUseSpring; }
  void SetUseSpring(bool on);
  const JointSpring& Spring() const { return mSpring; }
  void SetSpring(const JointSpring& spring);
  /// Current angle from the rest frame (degrees).
  float Angle() const;

  template <class B>
  static void Reflect(B& b) {
    Joint::Reflect(b);
    b.Field("UseLimits", &HingeJoint::mUseLimits);
    b.Field("Limits", &HingeJoint::mLimits);
    b.Field("UseSpring", &HingeJoint::mUseSpring);
    b.Field("Spring", &HingeJoint::mSpring);
  }

 protected:
  std::unique_ptr<btTypedConstraint> Build(const Frames& frames) override;
  void OnPreStep(float dt) override;

 private:
  void ApplyLimits();
  bool mUseLimits = false;
  JointLimits mLimits;
  bool mUseSpring = false;
  JointSpring mSpring;
};

}  // namespace engine
