#pragma once
/*
 * A simulated body: mass, centre of mass, velocities, drag, kinematic mode,
 * forces. Its shape is the compound of the solid colliders on its object and
 * its descendants that have no nearer body (PHY re-homing: adding a body to a
 * descendant takes that subtree's colliders over; removing it hands them back
 * to the next body up, or makes them static).
 *
 * Units: kg, m, s, N, rad/s. Every setter rejects NaN and infinity with one
 * error line and leaves the state unchanged; every write wakes the body.
 * Before the body is in a world (object inactive) the values are kept and
 * applied when it enters.
 *
 * Defaults: mass 1, drag 0, angular drag 0.05, gravity on, not kinematic,
 * maximum angular speed 7 rad/s. Drag is per second: each step multiplies the
 * velocity by max(0, 1 - drag * dt).
 *
 * Sleep: a body goes to sleep after cSleepDelay seconds in which its speed
 * stayed below cSleepLinearSpeed and its angular speed below
 * cSleepAngularSpeed at every step (with the bodies it touches or is jointed
 * to, which sleep together). The values are ours, well below Bullet's own
 * defaults (0.8 m/s, 1 rad/s), which froze a box sliding on ice at half a metre
 * per second; settled bodies still jitter far below them. A sleeping body costs
 * nothing per step and wakes on the writes above, on a contact from an awake
 * body, or when its support goes away (see PhysicsWorld). Bodies with wheels
 * follow the same rule and are also put to sleep by their wheel set
 * (WheelCollider) once it holds them still.
 *
 * A body's transform and its simulated pose never part: moving bodies are
 * written back every step, a body carried by a moving parent object is written
 * back where it is (sleeping or not), and a kinematic body carried by its
 * parent follows it.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class PhysicsWorld;
class Collider;
namespace detail {
struct BodyNative;
}

enum class ForceMode {
  Force,           ///< N, continuous: dv = F / m * dt.
  Acceleration,    ///< m/s^2, continuous, ignores mass.
  Impulse,         ///< N s, instant: dv = J / m.
  VelocityChange,  ///< m/s, instant, ignores mass.
};

class RigidBody : public Component {
 public:
  static constexpr float cDefaultMaxAngularVelocity = 7.0f;  ///< rad/s
  static constexpr float cSleepLinearSpeed = 0.05f;         ///< m/s, below which a body may sleep.
  static constexpr float cSleepAngularSpeed = 0.05f;        ///< rad/s (about 3 deg/s).
  static constexpr float cSleepDelay = 2.0f;                ///< s below both before it sleeps.

  RigidBody();
  ~RigidBody() override;

  // --- Mass properties ---
  float Mass() const { return mMass; }
  void SetMass(float kg);
  /// Local to the body's object (position relative to its origin, in its axes).
  Vector3 CenterOfMass() const { return mCenterOfMass; }
  /// Overrides the automatic centre; stays in force across collider changes.
  void SetCenterOfMass(const Vector3& local);
  /// Back to the automatic centre (volume-weighted centre of the solid colliders).
  void ResetCenterOfMass();
  bool HasExplicitCenterOfMass() const { return mExplicitCom; }
  Vector3 WorldCenterOfMass() const;
  /// World-space inverse inertia tensor about the centre of mass (1/(kg m^2)); zero
  /// while kinematic or out of the world. Maps an angular impulse to dw.
  glm::mat3 InverseInertiaWorld() const;

  // --- Velocities (world) ---
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  /// v + w x (p - world centre of mass).
  Vector3 PointVelocity(const Vector3& worldPoint) const;
  float MaxAngularVelocity() const { return mMaxAngularVelocity; }
  void SetMaxAngularVelocity(float radPerSecond);

  float Drag() const { return mDrag; }
  void SetDrag(float perSecond);
  float AngularDrag() const { return mAngularDrag; }
  void SetAngularDrag(float perSecond);
  bool UseGravity() const { return mUseGravity; }
  void SetUseGravity(bool use);
  /// Continuous collision (m, 0 = off): a step that would move the body
  /// further than this radius is swept as a sphere of this radius against the
  /// world and stopped at the first hit, so a thin, fast body (a panel torn
  /// off a car) cannot pass through the road between two steps. Use about
  /// half the body's thinnest dimension.
  float ContinuousCollisionRadius() const { return mCcdRadius; }
  void SetContinuousCollisionRadius(float metres);

  // --- Kinematic mode ---
  bool IsKinematic() const { return mKinematic; }
  void SetKinematic(bool kinematic);
  /// The body travels to p during the next step with the matching velocity;
  /// Position() keeps the old value until that step has run.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  // --- Pose ---
  /// The simulated pose of the body's object (not of the centre of mass).
  Vector3 Position() const;
  Quaternion Rotation() const;
  /// Teleports at once (object transform included); velocities are kept.
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);

  // --- Forces (world) ---
  /// Each call wakes a sleeping body, except a zero force or torque, which changes nothing.
  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);

  // --- Sleep ---
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  /// A kinematic body that moves this step (a MovePosition target, a
  /// transform write) or moved in the last one; false for dynamic bodies.
  bool KinematicMoves() const;

  /// Colliders currently in this body's compound (solid ones) and its triggers.
  const std::vector<Collider*>& Colliders() const { return mColliders; }

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("Mass", &RigidBody::mMass, FieldRange{1e-3, 1e6});  // kg
    b.Field("Drag", &RigidBody::mDrag, FieldRange{0.0, 1e4});
    b.Field("AngularDrag", &RigidBody::mAngularDrag, FieldRange{0.0, 1e4});
    b.Field("UseGravity", &RigidBody::mUseGravity);
    b.Field("IsKinematic", &RigidBody::mKinematic);
    b.Field("MaxAngularVelocity", &RigidBody::mMaxAngularVelocity);
  }

 private:
  friend class PhysicsWorld;
  friend class Joint;
  friend class HingeJoint;
  friend class ConfigurableJoint;
  bool Reject(const char* what, const Vector3& v) const;
  bool Reject(const char* what, const Quaternion& q) const;
  bool Reject(const char* what, float v) const;
  /// Applies mass, inertia and the centre-of-mass offset to the Bullet body.
  void ApplyMassProperties();
  void ApplyFlags();

  PhysicsWorld* mWorld = nullptr;
  std::unique_ptr<detail::BodyNative> mNative;
  std::vector<Collider*> mColliders;  ///< Compound children by index, then triggers.
  int mDepth = 0;                     ///< Hierarchy depth, for parent-first write-back.
  uint64_t mChainVersion = 0;
  Vector3 mPreStepVelocity{0.0f};
  bool mPreStepAsleep = false;  ///< Asleep when Bullet's step began: its pairs were not collided.
  bool mRidersAtRest = false;   ///< Asleep, with its triggers and movers placed where it rests.
  Vector3 mLastFinitePos{0.0f};
  Quaternion mLastFiniteRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool mHasMove = false, mHasMoveRot = false;
  Vector3 mMoveTarget{0.0f};
  Quaternion mMoveRotTarget{1.0f, 0.0f, 0.0f, 0.0f};
  bool mMassDirty = true;
  Vector3 mAppliedCom{0.0f};  ///< Centre-of-mass offset the Bullet body currently uses.

  float mMass = 1.0f;
  Vector3 mCenterOfMass{0.0f};
  bool mExplicitCom = false;
  float mDrag = 0.0f;
  float mAngularDrag = 0.05f;
  float mCcdRadius = 0.0f;
  bool mUseGravity = true;
  bool mKinematic = false;
  float mMaxAngularVelocity = cDefaultMaxAngularVelocity;
  // Values written while out of the world.
  Vector3 mPendingVelocity{0.0f};
  Vector3 mPendingAngular{0.0f};
};

}  // namespace engine
