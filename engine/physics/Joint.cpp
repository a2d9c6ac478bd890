/*
 * Ties the rigid body on a joint's object to a second body, or to the world, through a Bullet
 * constraint. Enabling a joint captures its rest pose relative to the other side, and TryCreate
 * turns that pose and the anchors into one frame per side, which the subclass's Build makes into a
 * constraint. Changes to the frames only mark the joint pending, while limits, springs and break
 * thresholds are read live and just wake the bodies. PreStep lets the subclass update its
 * constraint, and CheckBreak compares the solver's reported load with the thresholds.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

// Held on the heap because Bullet keeps a raw pointer to it; it must outlive the constraint that
// reports into it.
struct Joint::Feedback {
  btJointFeedback fb;
};

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Orthonormal joint basis (columns x = primary, y = secondary, z = x cross y).
btMatrix3x3 JointBasis(Vector3 x, Vector3 y) {
  x = math::Normalized(x);
  if (x == Vector3(0.0f)) x = Vector3(1, 0, 0);
  // A secondary axis nearly parallel to x, or zero, would leave nothing after the projection
  // below. For x = (0, 1, 0) and y = (0, 1, 0) the dot is 1, so y becomes (0, 0, 1) and z comes
  // out as (1, 0, 0).
  if (std::fabs(math::Dot(math::Normalized(y), x)) > 0.999f || math::Normalized(y) == Vector3(0.0f)) {
    y = std::fabs(x.z) < 0.999f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
  }
  y = math::Normalized(y - x * math::Dot(y, x));
  const Vector3 z = glm::cross(x, y);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

Joint::Joint() : mFeedback(std::make_unique<Feedback>()) {}
Joint::~Joint() = default;

// Infinity passes, which makes an unbreakable joint; NaN would make the comparisons in CheckBreak
// quietly false.
bool Joint::RejectFloat(const char* what, float v) const {
  if (!std::isnan(v)) return false;
  Log::Error("{0} on '{1}': {2} rejects NaN", TypeName(), Owner().Name(), what);
  return true;
}

void Joint::OnEnable() {
  mWorld = &PhysicsWorld::Of(GetRuntime());
  mWorld->AddJoint(*this);
  mWorld->SyncTransforms();
  CaptureRest();
  TryCreate();
}

void Joint::OnDisable() {
  DestroyConstraint();
  if (mWorld) mWorld->RemoveJoint(*this);
}

// Only sets the flag: the current constraint keeps working with its old frames until TryCreate
// runs again.
void Joint::MarkRebuild() {
  if (!mWorld) return;
  mPending = true;
}

// Bullet does not simulate sleeping bodies, so a changed limit or spring would go unnoticed
// without this. mBody is null while no constraint exists.
void Joint::WakeBodies() {
  if (mBody && mBody->mNative) mBody->mNative->body->activate(true);
  if (RigidBody* b = mConnected.Live(); b && b->mNative) b->mNative->body->activate(true);
}

// Takes the poses at this moment as the new rest pose and rebuilds at once instead of waiting as
// pending.
void Joint::SetConnectedBody(RigidBody* body) {
  mConnected = body;
  if (!mWorld) return;  // captured when the joint is enabled
  mWorld->SyncTransforms();
  CaptureRest();
  TryCreate();
}

// Stores the joint object's pose in the connected body's frame, ignoring scale, or in world space
// without a body. With an unrotated body at (10, 0, 0) and the joint at (12, 0, 0), mRestPos is
// (2, 0, 0).
void Joint::CaptureRest() {
  const Transform& t = GetTransform();
  RigidBody* b = mConnected.Live();
  mHasRest = true;
  mRestToBody = b != nullptr;
  mRestBody = b;
  if (b) {
    const Transform& bt = b->GetTransform();
    const Quaternion inv = glm::inverse(bt.Rotation());
    mRestRot = glm::normalize(inv * t.Rotation());
    mRestPos = inv * (t.Position() - bt.Position());
  } else {
    mRestRot = t.Rotation();
    mRestPos = t.Position();
  }
}

// A rest pose taken against a body never matches null, so a joint that has lost its body captures
// a new one against the world.
bool Joint::RestIsFor(const RigidBody* connected) const {
  if (!mHasRest) return false;
  if (!mRestToBody) return connected == nullptr;
  return connected && mRestBody.Live() == connected;
}
void Joint::SetAnchor(const Vector3& v) {
  if (!Finite(v)) { Log::Error("{0} on '{1}': anchor rejects a non-finite value", TypeName(), Owner().Name()); return; }
  mAnchor = v;
  MarkRebuild();
}
void Joint::SetConnectedAnchor(const Vector3& v) {
  if (!Finite(v)) { Log::Error("{0} on '{1}': connected anchor rejects a non-finite value", TypeName(), Owner().Name()); return; }
  mConnectedAnchor = v;
  MarkRebuild();
}
void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  mAutoConfigure = on;
  MarkRebuild();
}
void Joint::SetAxis(const Vector3& v) {
  if (!Finite(v)) { Log::Error("{0} on '{1}': axis rejects a non-finite value", TypeName(), Owner().Name()); return; }
  mAxis = v;
  MarkRebuild();
}
void Joint::SetEnableCollision(bool on) {
  if (on == mEnableCollision) return;
  mEnableCollision = on;
  MarkRebuild();
}
void Joint::SetBreakForce(float f) {
  if (RejectFloat("break force", f)) return;
  mBreakForce = f;
  WakeBodies();
}
void Joint::SetBreakTorque(float t) {
  if (RejectFloat("break torque", t)) return;
  mBreakTorque = t;
  WakeBodies();
}
Vector3 Joint::WorldAnchor() const { return GetTransform().TransformPoint(mAnchor); }

// The constraint must leave Bullet's world before it is freed, since the world holds a raw pointer
// to it. mBody is cleared last because the pair refresh and the wake-up still need it.
void Joint::DestroyConstraint() {
  const bool had = mConstraint != nullptr;
  if (mConstraint && mWorld) mWorld->mNative->world.removeConstraint(mConstraint.get());
  mConstraint.reset();
  if (had && mWorld) mWorld->RefreshPair(mBody, mConnected.Live());
  if (mBody && mBody->mNative) mBody->mNative->body->activate(true);
  mBody = nullptr;
}

void Joint::TryCreate() {
  DestroyConstraint();
  // Stays set through the early returns below, so creation can be tried again; only success or a
  // self-connection clears it.
  mPending = true;
  if (!mWorld || mBroken) return;
  RigidBody* a = GetComponent<RigidBody>();
  if (!a || !a->mNative) return;  // built once the body enters the world
  RigidBody* b = mConnected.Live();
  if (b && !b->mNative) return;
  if (b == a) {
    Log::Error("{0} on '{1}': a joint cannot connect a body to itself", TypeName(), Owner().Name());
    mPending = false;
    return;
  }
  // A rebuild for the same partner keeps the old rest pose, so drift since the capture does not
  // become the new rest.
  if (!RestIsFor(b)) CaptureRest();
  // Joint frame in each side's object frame (rigid: origin and rotation; the
  // anchors take their object's scale), then shifted into the Bullet body's
  // centre-of-mass frame. The connected side is the same frame carried through
  // the captured rest pose, so the bodies' poses at this moment do not matter.
  const Transform& t = GetTransform();
  // Undoes rotation and position but keeps scale: at scale 2, anchor (0, 1, 0) becomes (0, 2, 0).
  const Vector3 anchorA = glm::inverse(t.Rotation()) * (t.TransformPoint(mAnchor) - t.Position());
  const btMatrix3x3 basisA = JointBasis(mAxis, mSecondaryAxis);
  const btMatrix3x3 basisB = btMatrix3x3(ToBt(mRestRot)) * basisA;
  // Connected anchor in B's object frame; without B the world point where the
  // anchor was at the capture (ConnectedAnchor is then left alone).
  Vector3 anchorB = mRestPos + mRestRot * anchorA;
  if (b) {
    const Transform& bt = b->GetTransform();
    if (mAutoConfigure) {
      // Written back so that ConnectedAnchor() reports the computed point, in the body's local
      // units with scale divided out.
      mConnectedAnchor = bt.InverseTransformPoint(bt.Position() + bt.Rotation() * anchorB);
    } else {
      anchorB = glm::inverse(bt.Rotation()) * (bt.TransformPoint(mConnectedAnchor) - bt.Position());
    }
  }
  Frames f;
  f.a = a->mNative->body.get();
  f.inA = btTransform(basisA, ToBt(anchorA - a->mAppliedCom));
  if (b) {
    f.b = b->mNative->body.get();
    f.inB = btTransform(basisB, ToBt(anchorB - b->mAppliedCom));
  } else {
    f.inB = btTransform(basisB, ToBt(anchorB));
  }
  mConstraint = Build(f);
  if (!mConstraint) return;
  // Zeroed so that loads reported for an earlier constraint cannot break the new one.
  mFeedback->fb = btJointFeedback();
  mConstraint->setJointFeedback(&mFeedback->fb);
  mConstraint->enableFeedback(true);
  // Bullet's flag disables collision between the linked bodies, hence the negation.
  mWorld->mNative->world.addConstraint(mConstraint.get(), !mEnableCollision);
  mBody = a;
  mWorld->RefreshPair(a, b);
  mPending = false;
  f.a->activate(true);
  if (f.b) f.b->activate(true);
}

void Joint::PreStep(float dt) {
  if (mConstraint) OnPreStep(dt);
}

void Joint::CheckBreak(PhysicsWorld& world) {
  if (!mConstraint || mBroken) return;
  const float force = mFeedback->fb.m_appliedForceBodyA.length();
  const float torque = mFeedback->fb.m_appliedTorqueBodyA.length();
  if (force > mBreakForce || torque > mBreakTorque) {
    // Set before anything else because TryCreate refuses broken joints. The break is queued on the
    // world with the force measured above, even when torque was the cause.
    mBroken = true;
    DestroyConstraint();
    world.mImpl->broken.push_back({Ref<Joint>(this), force});
  }
}

// --- Hinge ----------------------------------------------------------------------------

std::unique_ptr<btTypedConstraint> HingeJoint::Build(const Frames& f) {
  // btHingeConstraint turns about the frame's z axis: rotate the x-primary basis so z = Axis.
  const btMatrix3x3 toZ(0, 0, 1, 0, 1, 0, -1, 0, 0);  // columns (0,0,-1), (0,1,0), (1,0,0)
  btTransform inA = f.inA, inB = f.inB;
  // The new z column is the old x and the new x is the old z negated, so the basis stays
  // right-handed.
  inA.setBasis(inA.getBasis() * toZ);
  inB.setBasis(inB.getBasis() * toZ);
  std::unique_ptr<btHingeConstraint> h;
  if (f.b) h = std::make_unique<btHingeConstraint>(*f.a, *f.b, inA, inB, false);
  else h = std::make_unique<btHingeConstraint>(*f.a, inA, false);
  return h;
}

void HingeJoint::ApplyLimits() {
  auto* h = static_cast<btHingeConstraint*>(Constraint());
  if (!h) return;
  if (mUseLimits) {
    h->setLimit(mLimits.min * math::cDeg2Rad, mLimits.max * math::cDeg2Rad, 0.9f, 0.3f,
                1.0f - math::Clamp01(mLimits.bounciness) * 0.5f);
  } else {
    h->setLimit(1.0f, -1.0f);  // lower > upper: free
  }
}

namespace {
/// Angle of B's frame about the hinge axis relative to A's (rad), positive by the
/// engine's rotation sense about the axis, and the relative rate (rad/s).
void HingeState(const btHingeConstraint& h, btVector3& axis, float& angle, float& rate) {
  const btRigidBody& a = h.getRigidBodyA();
  const btRigidBody& b = h.getRigidBodyB();
  const btMatrix3x3 fa = a.getWorldTransform().getBasis() * h.getAFrame().getBasis();
  const btMatrix3x3 fb = b.getWorldTransform().getBasis() * h.getBFrame().getBasis();
  axis = fa.getColumn(2);
  const btVector3 ra = fa.getColumn(0), rb = fb.getColumn(0);
  // Signed sine and cosine between the two x columns, which are perpendicular to the hinge axis. A
  // quarter turn gives atan2(1, 0) = pi/2; the result wraps at half a turn.
  angle = std::atan2(ra.cross(rb).dot(axis), ra.dot(rb));
  rate = (b.getAngularVelocity() - a.getAngularVelocity()).dot(axis);
}
}  // namespace

void HingeJoint::OnPreStep(float) {
  // Reapplied on each call, which is why the limit setters need no rebuild.
  ApplyLimits();
  if (!mUseSpring) return;
  auto* h = static_cast<btHingeConstraint*>(Constraint());
  btVector3 axis;
  float angle, rate;
  HingeState(*h, axis, angle, rate);
  // Torque on B about the axis: k (target - angle) - c rate; A takes the reaction.
  const float torque = mSpring.spring * (mSpring.targetPosition * math::cDeg2Rad - angle) - mSpring.damper * rate;
  // Equal and opposite torques leave the pair's total angular momentum unchanged. With spring 10,
  // target 90 degrees, angle 0 and no rate, the torque is about 15.7.
  h->getRigidBodyA().applyTorque(-axis * torque);
  h->getRigidBodyB().applyTorque(axis * torque);
  h->getRigidBodyA().activate(true);
  h->getRigidBodyB().activate(true);
}

void HingeJoint::SetUseLimits(bool on) {
  mUseLimits = on;
  WakeBodies();
}
void HingeJoint::SetLimits(const JointLimits& l) {
  if (std::isnan(l.min) || std::isnan(l.max) || std::isnan(l.bounciness)) {
    Log::Error("HingeJoint on '{0}': limits reject NaN", Owner().Name());
    return;
  }
  mLimits = l;
  WakeBodies();
}
void HingeJoint::SetUseSpring(bool on) {
  mUseSpring = on;
  WakeBodies();
}
void HingeJoint::SetSpring(const JointSpring& s) {
  // Stricter than the limits: an infinite spring times a zero angle error would give a NaN torque.
  if (!std::isfinite(s.spring) || !std::isfinite(s.damper) || !std::isfinite(s.targetPosition)) {
    Log::Error("HingeJoint on '{0}': spring rejects a non-finite value", Owner().Name());
    return;
  }
  mSpring = s;
  WakeBodies();
}
// Measured from the bodies' current poses, in degrees from -180 to 180; 0 while there is no
// constraint.
float HingeJoint::Angle() const {
  auto* h = static_cast<btHingeConstraint*>(Constraint());
  if (!h) return 0.0f;
  btVector3 axis;
  float angle, rate;
  HingeState(*h, axis, angle, rate);
  return angle * math::cRad2Deg;
}

}  // namespace engine
