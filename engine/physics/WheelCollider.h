#pragma once
/*
 * Wheel collider: a raycast suspension and slip-curve tyre on the car body it
 * belongs to (the nearest RigidBody on its object or an ancestor). Vehicle
 * scripts command motor torque, brake torque and steering and read the ground
 * hit, rpm and the posed wheel; content authors set the geometry, spring and
 * friction curves.
 *
 * Model, run before every Bullet step (a PhysicsStepListener):
 *   contact  one ray (or sphere sweep) from the fully compressed centre along
 *            the wheel object's -up, length suspensionDistance + radius; it skips
 *            every collider of its own body and every trigger, obeys the layer
 *            matrix for the wheel object's layer, and rejects ground steeper
 *            than 80 degrees against the wheel's up.
 *   spring   F = preload + k (q - target) + c dq/dt, q the compression (m); the
 *            preload is the static share of the body's weight this wheel carries
 *            (measured once for the wheel set), so the body rests at the target
 *            for any k. The spring part is >= 0, the total is capped, and a
 *            velocity-level stop acts at full compression.
 *   tyre     slip-curve forces x stiffness x load, combined by normalised slip
 *            so the total never exceeds the curve value x load; wheel spin is
 *            state integrated semi-implicitly; brakes never reverse it. A wheel
 *            its brake holds still is stopped by the chassis alone, so its grip
 *            does not depend on the wheel's mass.
 *   steps    all wheels of a body share the sub-steps set by ConfigureSubsteps
 *            (SuspensionGroup): tyre forces and spins run against a local copy
 *            of the chassis velocity and Bullet receives one summed impulse.
 *   rest     with motor torque exactly 0, a grounded wheel below 0.2 m/s for 1 s
 *            is held like a sticky tyre (friction-capped impulses, anchored):
 *            sideways up to its grip, along its rolling direction up to what its
 *            brake and rolling resistance resist (a free car rolls down a grade
 *            steeper than its rolling resistance); the body is put to sleep once
 *            all its wheels are held and it is still. Asleep, the wheels do
 *            nothing per step; the body wakes when a wheel's ground is a body
 *            that moves (a kinematic one on its way, a dynamic one faster than
 *            0.02 m/s at the contact).
 *
 * Units: m, kg, N, N m, degrees for steering, rpm for the wheel speed. Setters
 * reject non-finite values with an error line and keep the old value.
 */
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelFriction.h"

namespace engine {

class RigidBody;
class SuspensionGroup;
class WheelRays;

enum class WheelContactMode {
  Ray,          ///< One ray through the wheel centre.
  SphereSweep,  ///< A sphere of the tyre radius swept down the travel (kerbs, gaps).
};

class WheelCollider : public Behaviour, public PhysicsStepListener {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // --- Geometry and spring (authored) ---
  /// Wheel centre at full compression, in the wheel object's axes (m, unscaled).
  Vector3 Center() const { return mCenter; }
  void SetCenter(const Vector3& center);
  /// Suspension travel (m, >= 0): the centre moves from Center() to Center() - up x travel.
  float SuspensionDistance() const { return mSuspensionDistance; }
  void SetSuspensionDistance(float metres);
  float Radius() const { return mRadius; }  ///< m, > 0.
  void SetRadius(float metres);
  float Mass() const { return mMass; }      ///< kg, > 0; spin inertia 0.5 m r^2.
  void SetMass(float kg);
  JointSpring SuspensionSpring() const { return mSpring; }
  void SetSuspensionSpring(const JointSpring& spring);
  /// Tyre forces act this far above the contact point along the wheel's up (m); 0 = at the contact.
  float ForceAppPointDistance() const { return mForceAppPointDistance; }
  void SetForceAppPointDistance(float metres);
  /// Spin damping torque per rad/s (N m s).
  float WheelDampingRate() const { return mWheelDampingRate; }
  void SetWheelDampingRate(float rate);
  /// Rolling resistance coefficient (>= 0): a torque of coefficient x load x radius
  /// against the spin below 2 m/s, fading out by 4 m/s (at speed the body's drag
  /// stands in for it), so a coasting car rolls to a stop; the low-speed hold keeps
  /// a wheel without brake still along its rolling direction against up to
  /// coefficient x load, so a free car stands on grades below it and rolls down
  /// steeper ones.
  float RollingResistance() const { return mRollingResistance; }
  void SetRollingResistance(float coefficient);
  WheelContactMode ContactMode() const { return mContactMode; }
  void SetContactMode(WheelContactMode mode) { mContactMode = mode; }

  // --- Tyre (copies: a change takes effect when written back; cheap, keeps the spin) ---
  WheelFrictionCurve ForwardFriction() const { return mForwardFriction; }
  void SetForwardFriction(const WheelFrictionCurve& curve);
  WheelFrictionCurve SidewaysFriction() const { return mSidewaysFriction; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve);

  // --- Commands ---
  /// N m about the axle, positive drives forward; applied every sub-step. Any
  /// non-zero value releases the rest hold and wakes the body.
  float MotorTorque() const { return mMotorTorque; }
  /// Beyond +-cMaxMotorTorque the torque is clamped, with one error line per wheel.
  void SetMotorTorque(float newtonMetres);
  /// N m: far above any drive train (a loaded truck's wheel sees ~5e4), far below what overflows the spin.
  static constexpr float cMaxMotorTorque = 1.0e6f;
  /// N m >= 0 against the spin; never reverses it, locks it when strong enough.
  /// A changed value wakes the body; writing the same value again does not.
  float BrakeTorque() const { return mBrakeTorque; }
  void SetBrakeTorque(float newtonMetres);
  /// Degrees about the wheel object's up; positive steers right. A changed
  /// value wakes the body; writing the same value again does not.
  float SteerAngle() const { return mSteerAngle; }
  void SetSteerAngle(float degrees);
  /// Tyre sub-steps per fixed step for every wheel of this wheel's body:
  /// `stepsBelow` while the body is slower than `speedThreshold` (m/s), else `stepsAbove`.
  void ConfigureSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
  int SubstepsFor(float bodySpeed) const { return bodySpeed < mSubstepThreshold ? mStepsBelow : mStepsAbove; }

  // --- State ---
  /// Signed wheel speed, rev/min; positive rolling forward.
  float Rpm() const { return mOmega * (60.0f / (2.0f * math::cPi)); }
  /// Spin (rad/s).
  float AngularVelocity() const { return mOmega; }
  bool IsGrounded() const { return mGrounded; }
  /// The body this wheel acts on; null when there is none.
  RigidBody* AttachedRigidBody() const;
  /// False, `out` untouched, without contact; else the contact of the last step.
  bool GetGroundHit(WheelHit& out) const;
  /// Posed wheel centre (suspension applied; fully extended while airborne or before
  /// the first step) and rotation (object x steer x spin).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  /// True while the rest hold keeps this wheel's contact patch still.
  bool IsHeld() const { return mHeld; }
  /// Current compression as a fraction of travel: 0 extended, 1 compressed.
  float Compression01() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnParentChanged() override;
  void OnPrePhysicsStep(PhysicsWorld& world, float dt) override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Center", &WheelCollider::mCenter);
    b.Field("SuspensionDistance", &WheelCollider::mSuspensionDistance, FieldRange{0.0, 100.0});  // m
    b.Field("Radius", &WheelCollider::mRadius, FieldRange{1e-3, 100.0});  // m
    b.Field("Mass", &WheelCollider::mMass, FieldRange{1e-3, 1e5});  // kg
    b.Field("SuspensionSpring", &WheelCollider::mSpring);
    b.Field("ForceAppPointDistance", &WheelCollider::mForceAppPointDistance);
    b.Field("WheelDampingRate", &WheelCollider::mWheelDampingRate, FieldRange{0.0, 1e6});
    b.Field("RollingResistance", &WheelCollider::mRollingResistance);
    b.Field("ForwardFriction", &WheelCollider::mForwardFriction);
    b.Field("SidewaysFriction", &WheelCollider::mSidewaysFriction);
    b.Field("SphereSweep", &WheelCollider::mSphereSweepField);
  }

 private:
  friend class SuspensionGroup;
  bool Reject(const char* what, float v) const;
  void WakeBody();
  void InvalidateCalibration();
  void JoinGroup();
  void LeaveGroup();
  /// Authored values read as loaded data: bad ones are reported once and replaced.
  void SanitizeAuthored();
  /// Contact, pose and free spin without a dynamic body to push.
  void StepWithoutBody(PhysicsWorld& world, float dt);
  /// Where the contact query starts (the fully compressed centre, world) and the wheel's world up.
  void ContactRay(Vector3& origin, Vector3& up) const;
  /// How far the contact query reaches from its origin (m).
  float ContactReach() const { return mSuspensionDistance + mRadius; }
  /// Casts the contact query from `origin` along -up; fills the hit (collider, point,
  /// normal), compression and extension, and returns the contact point. The ray goes
  /// through `rays` when given (keeping mesh triangles within `keep` m), else through
  /// the world's general query; both report the same hit.
  bool QueryContact(PhysicsWorld& world, const RigidBody* exclude, LayerMask mask, const Vector3& origin,
                    const Vector3& up, Vector3& point, WheelRays* rays = nullptr, float keep = 0.0f);
  /// Layers the contact query sees: those the wheel object's layer collides with.
  LayerMask ContactMask(const PhysicsWorld& world) const;
  /// Once per step before use: validates loaded values.
  void PrepareStep();
  /// Free spin over dt under motor, damping and brake (no ground).
  void SpinAirborne(float dt);
  void AdvanceSpinAngle(float dt);
  /// World forward of the tyre: object rotation x steer.
  Vector3 SteeredForward() const;
  /// Largest suspension force (N): a guard against spikes from teleports and deep hits.
  float ForceCap() const;

  // Authored.
  Vector3 mCenter{0.0f};
  float mSuspensionDistance = 0.3f;
  float mRadius = 0.5f;
  float mMass = 20.0f;
  JointSpring mSpring{35000.0f, 4500.0f, 0.5f};
  float mForceAppPointDistance = 0.0f;
  float mWheelDampingRate = 0.25f;
  float mRollingResistance = 0.01f;
  WheelFrictionCurve mForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve mSidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  WheelContactMode mContactMode = WheelContactMode::Ray;
  bool mSphereSweepField = false;

  // Commands.
  float mMotorTorque = 0.0f;
  bool mTorqueClampReported = false;
  float mBrakeTorque = 0.0f;
  float mSteerAngle = 0.0f;
  Vector3 mSteerLocal{0.0f, 0.0f, 1.0f};  ///< Steered forward in the wheel object's axes, kept with mSteerAngle.
  float mSubstepThreshold = 40.0f;
  int mStepsBelow = 100;
  int mStepsAbove = 20;
  bool mSubstepsConfigured = false;  ///< Set explicitly: imposed on the group this wheel joins.

  // Simulation state.
  PhysicsWorld* mWorld = nullptr;
  std::shared_ptr<SuspensionGroup> mGroup;
  float mOmega = 0.0f;            ///< rad/s
  float mSpinAngle = 0.0f;        ///< rad, in [0, 2 pi)
  float mExtension;               ///< Centre below Center() (m), travel when airborne.
  float mCompression = 0.0f;      ///< m, this step (> travel when the tyre is pressed in beyond the stop).
  float mPrevCompression = 0.0f;  ///< m, previous step.
  float mPreload = 0.0f;          ///< N, static load share measured for the wheel set.
  bool mGrounded = false;
  bool mWasGrounded = false;
  bool mHeld = false;
  float mHoldTimer = 0.0f;        ///< s spent nearly still with zero motor torque.
  Vector3 mAnchor{0.0f};          ///< Contact point where the hold began (static ground).
  bool mAnchored = false;
  bool mSanitized = false;
  WheelHit mHit;
};

}  // namespace engine
