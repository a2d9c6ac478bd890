/*
 * Keeps a body's settings in plain members and carries them over to a Bullet rigid body while one
 * exists. Bullet places its body at the centre of mass while callers work with the object's
 * origin, so mAppliedCom is the bridge between the two and has to match what Bullet was last
 * given. Numeric input is checked before any state changes. Mass setters mark the properties dirty
 * and notify the world; ApplyMassProperties does the calculation, and ApplyFlags reruns it between
 * taking the body out of the Bullet world and adding it back. Velocities set before a Bullet body
 * exists are held as pending values, whereas forces are dropped.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// Pure translation, because the object frame and the centre-of-mass frame share their axes: body
// pose = object pose * ComOffset(com), and ComOffset(-com) undoes it.
const btTransform ComOffset(const Vector3& com) { return btTransform(btQuaternion::getIdentity(), ToBt(com)); }
}  // namespace

// Defined here rather than in the header, where BodyNative is only forward declared and the
// unique_ptr could not delete it.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

// Returns true when the value must be dropped, so callers return at once and leave their state
// untouched.
bool RigidBody::Reject(const char* what, const Vector3& v) const {
  if (Finite(v)) return false;
  Log::Error("RigidBody '{0}': {1} rejects a non-finite value ({2}, {3}, {4})", Owner().Name(), what, v.x, v.y, v.z);
  return true;
}
// The length test also refuses quaternions too short to normalise: (0, 0, 0, 0) is rejected, while
// a length of 2 passes and callers normalise it.
bool RigidBody::Reject(const char* what, const Quaternion& q) const {
  if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) && glm::length(q) > 1e-6f)
    return false;
  Log::Error("RigidBody '{0}': {1} rejects a non-finite or zero rotation", Owner().Name(), what);
  return true;
}
bool RigidBody::Reject(const char* what, float v) const {
  if (std::isfinite(v)) return false;
  Log::Error("RigidBody '{0}': {1} rejects a non-finite value ({2})", Owner().Name(), what, v);
  return true;
}

void RigidBody::OnEnable() { PhysicsWorld::Of(GetRuntime()).AddBody(*this); }
void RigidBody::OnDisable() {
  if (mWorld) mWorld->RemoveBody(*this);
}

// --- Mass properties ------------------------------------------------------------------

void RigidBody::SetMass(float kg) {
  if (Reject("mass", kg)) return;
  // Bullet takes zero mass to mean an immovable body, so zero is refused here; kinematic mode
  // passes zero itself in ApplyMassProperties.
  if (kg <= 0.0f) {
    Log::Error("RigidBody '{0}': mass must be positive (got {1})", Owner().Name(), kg);
    return;
  }
  mMass = kg;
  mMassDirty = true;
  if (mWorld) mWorld->UpdateBodyMass(*this);
}

void RigidBody::SetCenterOfMass(const Vector3& local) {
  if (Reject("center of mass", local)) return;
  mCenterOfMass = local;
  mExplicitCom = true;
  mMassDirty = true;
  if (mWorld) mWorld->UpdateBodyMass(*this);
}

// mCenterOfMass keeps its old value until ApplyMassProperties next computes the centroid.
void RigidBody::ResetCenterOfMass() {
  mExplicitCom = false;
  mMassDirty = true;
  if (mWorld) mWorld->UpdateBodyMass(*this);
}

Vector3 RigidBody::WorldCenterOfMass() const {
  // The Bullet body's origin already is the centre of mass, so no offset is applied.
  if (mNative) return FromBt(mNative->body->getWorldTransform().getOrigin());
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * mCenterOfMass;
}

glm::mat3 RigidBody::InverseInertiaWorld() const {
  if (!mNative || mKinematic) return glm::mat3(0.0f);
  const btMatrix3x3& m = mNative->body->getInvInertiaTensorWorld();
  glm::mat3 out;
  // glm indexes by column first and Bullet by row first, hence the swapped indices.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c][r] = m[r][c];
  return out;
}

// Relies on the first n entries of mColliders matching the compound's children by index; the
// triggers after them add no mass. The old mAppliedCom must stay in place until the object pose
// has been recovered from it.
void RigidBody::ApplyMassProperties() {
  if (!mNative) return;
  btCompoundShape& compound = *mNative->compound;
  btRigidBody& rb = *mNative->body;
  // Mass is shared by volume; the automatic centre is the volume-weighted centroid.
  float total = 0.0f;
  Vector3 centroid(0.0f);
  const int n = compound.getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    const Collider& c = *mColliders[static_cast<size_t>(i)];
    // The floor keeps the total above zero when colliders have no volume, so the divisions below
    // stay valid.
    const float v = std::max(1e-9f, c.Volume(c.mBuiltScale));
    total += v;
    centroid += c.mBodyLocalPos * v;
  }
  // Volumes 1 and 3 at x = 0 and x = 4 give a centre at 12 / 4 = 3. An explicit centre is left
  // alone.
  if (!mExplicitCom) mCenterOfMass = total > 0.0f ? centroid / total : Vector3(0.0f);
  const Vector3 com = mCenterOfMass;

  // Inertia about the centre of mass in the object's axes (diagonal): each child's
  // principal inertia rotated into the body frame, plus the parallel-axis term
  // m (|d|^2 - d_k^2).
  Vector3 inertia(0.0f);
  for (int i = 0; i < n; ++i) {
    const Collider& c = *mColliders[static_cast<size_t>(i)];
    // With a mass of 8 kg, volumes 1 and 3 receive 2 kg and 6 kg.
    const float m = total > 0.0f ? mMass * std::max(1e-9f, c.Volume(c.mBuiltScale)) / total : 0.0f;
    btVector3 local;
    compound.getChildShape(i)->calculateLocalInertia(m, local);
    const glm::mat3 r = glm::mat3_cast(c.mBodyLocalRot);
    const Vector3 d = c.mBodyLocalPos - com;
    for (int k = 0; k < 3; ++k) {
      float ik = 0.0f;
      // r[j] is the child's axis j in body axes, so its squared components spread local[j] over
      // the body's axes. A quarter turn about z swaps the x and y inertias.
      for (int j = 0; j < 3; ++j) ik += r[j][k] * r[j][k] * local[j];
      // For m = 2 and d = (3, 0, 0) the added term is 0 about x and 2 * 9 = 18 about y and z.
      inertia[k] += ik + m * (glm::dot(d, d) - d[k] * d[k]);
    }
  }
  // Without solid colliders the body gets the inertia of a solid cube with 1 m edges, so it can
  // still turn.
  if (n == 0) inertia = Vector3(mMass / 6.0f);
  // Bullet treats a zero inertia component as infinite and would lock that axis; the floor
  // prevents this.
  inertia = glm::max(inertia, Vector3(1e-6f * mMass));

  // Move the Bullet body so the object stays put while the centre moves.
  const btTransform objectPose = rb.getWorldTransform() * ComOffset(-mAppliedCom);
  // Joint frames are stored in the centre-of-mass frame: a moved centre rebuilds
  // them (from their captured rest pose) before the next step.
  if (com != mAppliedCom && mWorld) mWorld->MarkJointsOf(*this);
  // Only now may the applied offset change: the object pose and the joint check above needed the
  // old one.
  mAppliedCom = com;
  for (int i = 0; i < n; ++i) {
    const Collider& c = *mColliders[static_cast<size_t>(i)];
    // Passing false puts off the bounds update, which then runs once after the loop.
    compound.updateChildTransform(i, ToBt(c.mBodyLocalPos - com, c.mBodyLocalRot), false);
  }
  compound.recalculateLocalAabb();
  const btTransform bodyPose = objectPose * ComOffset(com);
  rb.setWorldTransform(bodyPose);
  // Both poses move together; otherwise a kinematic body would appear to have travelled by the
  // shift of its centre, in Bullet and in KinematicMoves.
  rb.setInterpolationWorldTransform(bodyPose);
  if (mKinematic) {
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    rb.setMassProps(mMass, ToBt(inertia));
  }
  // setMassProps changes only the local inverse inertia; the world-space tensor has to be
  // refreshed from it.
  rb.updateInertiaTensor();
  // A single collider whose frame is the centre-of-mass frame needs no compound:
  // colliding its shape directly skips Bullet's compound dispatch on every pair.
  btCollisionShape* shape = &compound;
  if (n == 1) {
    const btTransform& ct = compound.getChildTransform(0);
    // The limits are an offset under 1e-6 m and almost no rotation. The absolute value is needed
    // because q and -q are the same rotation.
    if (ct.getOrigin().length2() < 1e-12f && std::fabs(ct.getRotation().w()) > 1.0f - 1e-7f) shape = compound.getChildShape(0);
  }
  if (rb.getCollisionShape() != shape) {
    rb.setCollisionShape(shape);
    // Cached pair algorithms are specific to the old shape type.
    if (rb.getBroadphaseHandle() && mWorld)
      mWorld->mNative->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(),
                                                                                  &mWorld->mNative->dispatcher);
  }
  rb.activate(true);
  if (rb.getBroadphaseHandle() && mWorld) mWorld->mNative->world.updateSingleAabb(&rb);
}

// Bullet sorts a body into its lists and collision groups when it is added, so the flags and mass
// are changed while it is out of the world.
void RigidBody::ApplyFlags() {
  if (!mNative || !mWorld) return;
  btRigidBody& rb = *mNative->body;
  btDiscreteDynamicsWorld& w = mWorld->mNative->world;
  if (rb.isInWorld()) w.removeRigidBody(&rb);
  // The static flag is cleared too, since setMassProps with zero mass sets it on kinematic bodies.
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (mKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  rb.setFlags(mUseGravity ? (rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (rb.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  mMassDirty = true;
  ApplyMassProperties();
  mMassDirty = false;
  w.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Has to follow the mass update, because Bullet stores gravity as a force computed from the
  // current mass. The zero case clears a force left from before.
  rb.setGravity(mUseGravity ? ToBt(mWorld->Gravity()) : btVector3(0, 0, 0));
  if (mKinematic) {
    // Kinematic bodies are kept from falling asleep.
    rb.setActivationState(DISABLE_DEACTIVATION);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    // The forced variant is required: setActivationState does not leave DISABLE_DEACTIVATION,
    // which a formerly kinematic body still has.
    rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
}

// --- Velocities ------------------------------------------------------------------------

Vector3 RigidBody::Velocity() const {
  return mNative ? FromBt(mNative->body->getLinearVelocity()) : mPendingVelocity;
}
void RigidBody::SetVelocity(const Vector3& v) {
  if (Reject("velocity", v)) return;
  if (mNative) {
    mNative->body->setLinearVelocity(ToBt(v));
    mNative->body->activate(true);
  } else {
    mPendingVelocity = v;
  }
}
Vector3 RigidBody::AngularVelocity() const {
  return mNative ? FromBt(mNative->body->getAngularVelocity()) : mPendingAngular;
}
void RigidBody::SetAngularVelocity(const Vector3& w) {
  if (Reject("angular velocity", w)) return;
  if (mNative) {
    mNative->body->setAngularVelocity(ToBt(w));
    mNative->body->activate(true);
  } else {
    mPendingAngular = w;
  }
}
// With w = (0, 2, 0) and a point 3 m along x from the centre, the spin adds (0, 0, -6).
Vector3 RigidBody::PointVelocity(const Vector3& p) const {
  return Velocity() + glm::cross(AngularVelocity(), p - WorldCenterOfMass());
}
void RigidBody::SetMaxAngularVelocity(float w) {
  if (Reject("max angular velocity", w)) return;
  // Negative input is clamped to zero rather than rejected, as it is for both drags.
  mMaxAngularVelocity = std::max(0.0f, w);
  WakeUp();
}
void RigidBody::SetDrag(float d) {
  if (Reject("drag", d)) return;
  mDrag = std::max(0.0f, d);
  WakeUp();
}
void RigidBody::SetAngularDrag(float d) {
  if (Reject("angular drag", d)) return;
  mAngularDrag = std::max(0.0f, d);
  WakeUp();
}
void RigidBody::SetContinuousCollisionRadius(float metres) {
  if (Reject("continuous collision radius", metres)) return;
  mCcdRadius = std::max(0.0f, metres);
  if (mNative) {
    // A motion threshold of zero switches Bullet's sweep off, so one value serves as both switch
    // and size.
    mNative->body->setCcdMotionThreshold(mCcdRadius);
    mNative->body->setCcdSweptSphereRadius(mCcdRadius);
  }
}
void RigidBody::SetUseGravity(bool use) {
  // Skipping an unchanged value matters: ApplyFlags takes the body out of the world, adds it again
  // and wakes it.
  if (use == mUseGravity) return;
  mUseGravity = use;
  ApplyFlags();
}
void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == mKinematic) return;
  mKinematic = kinematic;
  ApplyFlags();
}

// --- Pose -------------------------------------------------------------------------------

Vector3 RigidBody::Position() const {
  if (!mNative) return GetTransform().Position();
  // Uses the offset Bullet currently has, not mCenterOfMass, which may already hold a newer value.
  // An unrotated body at y = 5 with an offset of 1 along y puts the object at y = 4.
  return FromBt((mNative->body->getWorldTransform() * ComOffset(-mAppliedCom)).getOrigin());
}
Quaternion RigidBody::Rotation() const {
  if (!mNative) return GetTransform().Rotation();
  return glm::normalize(FromBt(mNative->body->getWorldTransform().getRotation()));
}
void RigidBody::SetPosition(const Vector3& p) {
  if (Reject("position", p)) return;
  GetTransform().SetPosition(p);
  if (mWorld && mNative) mWorld->SyncBody(*this);
}
void RigidBody::SetRotation(const Quaternion& q) {
  if (Reject("rotation", q)) return;
  GetTransform().SetRotation(glm::normalize(q));
  if (mWorld && mNative) mWorld->SyncBody(*this);
}
void RigidBody::MovePosition(const Vector3& p) {
  if (Reject("move position", p)) return;
  // A dynamic body has no move target, so the call becomes a teleport.
  if (!mKinematic) {
    SetPosition(p);
    return;
  }
  mMoveTarget = p;
  mHasMove = true;
}
void RigidBody::MoveRotation(const Quaternion& q) {
  if (Reject("move rotation", q)) return;
  if (!mKinematic) {
    SetRotation(q);
    return;
  }
  mMoveRotTarget = glm::normalize(q);
  mHasMoveRot = true;
}

// --- Forces -----------------------------------------------------------------------------

// A zero force or torque changes nothing, so it neither reaches Bullet nor wakes
// the body: scripts that add a force every step (anti-roll bars) would otherwise
// keep a resting body awake for good.
void RigidBody::AddForce(const Vector3& f, ForceMode mode) {
  // Reject comes first so that bad input is logged even when the force would be ignored anyway.
  if (Reject("force", f) || !mNative || mKinematic || IsZero(f)) return;
  btRigidBody& rb = *mNative->body;
  // Bullet accumulates forces for the next step and applies impulses to the velocity at once.
  // Multiplying by the mass cancels Bullet's division: 3 m/s^2 on 2 kg is 6 N.
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(f * mMass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: rb.applyCentralImpulse(ToBt(f * mMass)); break;
  }
  rb.activate(true);
}
void RigidBody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  if (Reject("force", f) || Reject("force position", p) || !mNative || mKinematic || IsZero(f)) return;
  btRigidBody& rb = *mNative->body;
  // Bullet expects the lever arm from the centre of mass, in world axes.
  const btVector3 rel = ToBt(p - WorldCenterOfMass());
  const float k = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? mMass : 1.0f;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) rb.applyForce(ToBt(f * k), rel);
  else rb.applyImpulse(ToBt(f * k), rel);
  rb.activate(true);
}
void RigidBody::AddTorque(const Vector3& t, ForceMode mode) {
  if (Reject("torque", t) || !mNative || mKinematic || IsZero(t)) return;
  btRigidBody& rb = *mNative->body;
  if (mode == ForceMode::Force) rb.applyTorque(ToBt(t));
  else if (mode == ForceMode::Impulse) rb.applyTorqueImpulse(ToBt(t));
  else {
    // Mass-independent modes scale by the inertia tensor: tau = I alpha.
    const btVector3 scaled = rb.getInvInertiaTensorWorld().inverse() * ToBt(t);
    if (mode == ForceMode::Acceleration) rb.applyTorque(scaled);
    else rb.applyTorqueImpulse(scaled);
  }
  rb.activate(true);
}
void RigidBody::AddRelativeForce(const Vector3& f, ForceMode mode) {
  // Checked before rotating so that the log shows the caller's own values.
  if (Reject("force", f)) return;
  AddForce(Rotation() * f, mode);
}

// --- Sleep ------------------------------------------------------------------------------

bool RigidBody::IsSleeping() const { return mNative && !mNative->body->isActive(); }
void RigidBody::WakeUp() {
  if (mNative && !mKinematic) mNative->body->activate(true);
}
// The velocity test catches a body that moved in the last step but has no new target.
bool RigidBody::KinematicMoves() const {
  if (!mNative || !mKinematic) return false;
  const btRigidBody& rb = *mNative->body;
  // Bullet derives a kinematic body's velocity from its interpolation pose to
  // its pose: a body moved since its last step has the two apart.
  return mHasMove || mHasMoveRot || !(rb.getWorldTransform() == rb.getInterpolationWorldTransform()) ||
         !rb.getLinearVelocity().fuzzyZero() || !rb.getAngularVelocity().fuzzyZero();
}

void RigidBody::Sleep() {
  if (mNative && !mKinematic) {
    // Velocities are cleared first so that a later wake-up starts from rest instead of resuming
    // the old motion.
    mNative->body->setLinearVelocity(btVector3(0, 0, 0));
    mNative->body->setAngularVelocity(btVector3(0, 0, 0));
    btRigidBody& rb = *mNative->body;
    rb.setActivationState(ISLAND_SLEEPING);
    // Sleeping bounds are not refreshed each step: fit them to where it rests.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    if (rb.getBroadphaseHandle() && mWorld) mWorld->mNative->world.updateSingleAabb(&rb);
  }
}

}  // namespace engine
