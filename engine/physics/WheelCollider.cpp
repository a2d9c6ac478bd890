/*
 * Turns a wheel's authored geometry and its motor, brake and steering commands into per-step
 * ground contact, spin and pose, and leaves spring and tyre forces to a SuspensionGroup shared by
 * the wheels of one body. Enabling registers a step listener and joins or creates that group; each
 * physics step then goes to the group, or to StepWithoutBody when there is no body. QueryContact
 * refreshes the grounded flag, compression, extension and hit that the getters read later. Setters
 * check values before storing them, while loaded fields bypass the setters and are checked once
 * through PrepareStep.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SuspensionGroup.h"
#include "engine/physics/WheelRays.h"

namespace engine {

namespace {
constexpr float cMaxGroundAngleCos = 0.17364818f;  ///< cos 80 deg: steeper ground is no contact.
constexpr int cMaxSubsteps = 1000;
constexpr float cForceCapFactor = 3.0f;            ///< Cap = factor x (preload + k x travel) + damper x cCapSpeed.
constexpr float cCapSpeed = 5.0f;                  ///< m/s
constexpr float cTwoPi = 2.0f * math::cPi;
/// Fallbacks for authored values that fail validation (the new-collider defaults).
struct WheelDefaults {
  // These numbers repeat the member initialisers in the class, so a changed default has to be
  // edited in both places.
  float mRadius = 0.5f, mMass = 20.0f, mSuspensionDistance = 0.3f, mWheelDampingRate = 0.25f, mRollingResistance = 0.01f;
  JointSpring mSpring{35000.0f, 4500.0f, 0.5f};
  WheelFrictionCurve mForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve mSidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
};
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Relies on mSuspensionDistance being declared before mExtension, so the travel is already
// initialised here. A new wheel therefore poses fully extended.
WheelCollider::WheelCollider() : mExtension(mSuspensionDistance) {}
// Both pointers are null after OnDisable, so this only has work to do when the wheel is destroyed
// while still registered or grouped.
WheelCollider::~WheelCollider() {
  if (mWorld) mWorld->RemoveStepListener(this);
  if (mGroup) mGroup->Remove(*this);
}

// Returns true when the value is refused, so callers return at once and keep the old value. Only
// finiteness is tested here; range checks stay with each setter.
bool WheelCollider::Reject(const char* what, float v) const {
  if (std::isfinite(v)) return false;
  Log::Error("WheelCollider '{0}': {1} rejects a non-finite value ({2})", Owner().Name(), what, v);
  return true;
}

void WheelCollider::InvalidateCalibration() {
  if (mGroup) mGroup->Invalidate();
}

// --- Authored values ----------------------------------------------------------------------

void WheelCollider::SetCenter(const Vector3& c) {
  if (!Finite(c)) {
    Log::Error("WheelCollider '{0}': center rejects a non-finite value", Owner().Name());
    return;
  }
  mCenter = c;
  InvalidateCalibration();
}

void WheelCollider::SetSuspensionDistance(float m) {
  if (Reject("suspension distance", m)) return;
  mSuspensionDistance = std::max(0.0f, m);
  // An airborne wheel follows the new travel exactly. A grounded one keeps its extension until the
  // next contact query, only cut down if the travel became shorter: extension 0.25 with a new
  // travel of 0.2 becomes 0.2.
  if (!mGrounded) mExtension = mSuspensionDistance;
  mExtension = std::min(mExtension, mSuspensionDistance);
  InvalidateCalibration();
}

void WheelCollider::SetRadius(float m) {
  if (Reject("radius", m)) return;
  // Zero must be refused, not clamped, because SpinAirborne divides by an inertia built from mass
  // and radius squared.
  if (!(m > 0.0f)) {
    Log::Error("WheelCollider '{0}': radius must be positive (got {1})", Owner().Name(), m);
    return;
  }
  mRadius = m;
}

void WheelCollider::SetMass(float kg) {
  if (Reject("mass", kg)) return;
  if (!(kg > 0.0f)) {
    Log::Error("WheelCollider '{0}': mass must be positive (got {1})", Owner().Name(), kg);
    return;
  }
  mMass = kg;
}

void WheelCollider::SetSuspensionSpring(const JointSpring& s) {
  // All three parts are tested before any is stored, so one bad number leaves the whole old spring
  // in place. Finite values out of range are clamped instead of refused.
  if (Reject("spring", s.spring) || Reject("damper", s.damper) || Reject("target position", s.targetPosition)) return;
  mSpring.spring = std::max(0.0f, s.spring);
  mSpring.damper = std::max(0.0f, s.damper);
  mSpring.targetPosition = std::clamp(s.targetPosition, 0.0f, 1.0f);
}

void WheelCollider::SetForceAppPointDistance(float m) {
  if (Reject("force application point distance", m)) return;
  mForceAppPointDistance = m;
}

void WheelCollider::SetWheelDampingRate(float rate) {
  if (Reject("wheel damping rate", rate)) return;
  mWheelDampingRate = std::max(0.0f, rate);
}

void WheelCollider::SetRollingResistance(float coefficient) {
  if (Reject("rolling resistance", coefficient)) return;
  mRollingResistance = std::max(0.0f, coefficient);
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& c) {
  if (!c.IsValid()) {
    Log::Error("WheelCollider '{0}': forward friction needs finite values, 0 < extremum slip < asymptote slip and "
               "values, stiffness >= 0; kept the old curve", Owner().Name());
    return;
  }
  mForwardFriction = c;
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& c) {
  if (!c.IsValid()) {
    Log::Error("WheelCollider '{0}': sideways friction needs finite values, 0 < extremum slip < asymptote slip and "
               "values, stiffness >= 0; kept the old curve", Owner().Name());
    return;
  }
  mSidewaysFriction = c;
}

void WheelCollider::SanitizeAuthored() {
  // Set before the checks, so the pass runs once per wheel and its error lines are not repeated
  // every step.
  mSanitized = true;
  const WheelDefaults defaults;
  auto fix = [&](const char* key, float& v, float fallback, bool ok) {
    // The range test alone would let infinity through, since it is greater than zero; NaN fails
    // either test.
    if (ok && std::isfinite(v)) return;
    Log::Error("WheelCollider '{0}': {1} = {2} is invalid; using {3}", Owner().Name(), key, v, fallback);
    v = fallback;
  };
  fix("Radius", mRadius, defaults.mRadius, mRadius > 0.0f);
  fix("Mass", mMass, defaults.mMass, mMass > 0.0f);
  fix("SuspensionDistance", mSuspensionDistance, defaults.mSuspensionDistance, mSuspensionDistance >= 0.0f);
  fix("SuspensionSpring.Spring", mSpring.spring, defaults.mSpring.spring, mSpring.spring >= 0.0f);
  fix("SuspensionSpring.Damper", mSpring.damper, defaults.mSpring.damper, mSpring.damper >= 0.0f);
  fix("SuspensionSpring.TargetPosition", mSpring.targetPosition, defaults.mSpring.targetPosition,
      mSpring.targetPosition >= 0.0f && mSpring.targetPosition <= 1.0f);
  // Any finite offset is accepted, negative ones included, so only the finiteness test applies.
  fix("ForceAppPointDistance", mForceAppPointDistance, 0.0f, true);
  fix("WheelDampingRate", mWheelDampingRate, defaults.mWheelDampingRate, mWheelDampingRate >= 0.0f);
  fix("RollingResistance", mRollingResistance, defaults.mRollingResistance, mRollingResistance >= 0.0f);
  if (!Finite(mCenter)) {
    Log::Error("WheelCollider '{0}': Center is not finite; using (0, 0, 0)", Owner().Name());
    mCenter = Vector3(0.0f);
  }
  if (!mForwardFriction.IsValid()) {
    Log::Error("WheelCollider '{0}': ForwardFriction is invalid; using the default curve", Owner().Name());
    mForwardFriction = defaults.mForwardFriction;
  }
  if (!mSidewaysFriction.IsValid()) {
    Log::Error("WheelCollider '{0}': SidewaysFriction is invalid; using the default curve", Owner().Name());
    mSidewaysFriction = defaults.mSidewaysFriction;
  }
  // Works in one direction: a false field leaves the mode as SetContactMode set it, while a true
  // field overrides it during this pass.
  if (mSphereSweepField) mContactMode = WheelContactMode::SphereSweep;
  // The constructor sized the extension from the default travel, and loading may have changed the
  // travel since.
  if (!mGrounded) mExtension = mSuspensionDistance;
}

void WheelCollider::PrepareStep() {
  if (!mSanitized) SanitizeAuthored();
}

// --- Commands -----------------------------------------------------------------------------

void WheelCollider::SetMotorTorque(float t) {
  if (Reject("motor torque", t)) return;
  if (std::fabs(t) > cMaxMotorTorque) {
    // The flag limits the message to one per wheel, as a script may write the torque every step;
    // the clamp itself still applies each time.
    if (!mTorqueClampReported)
      Log::Error("WheelCollider '{0}': motor torque {1} N m is beyond +-{2}; clamped", Owner().Name(), t,
                 cMaxMotorTorque);
    mTorqueClampReported = true;
    t = std::clamp(t, -cMaxMotorTorque, cMaxMotorTorque);
  }
  mMotorTorque = t;
  // Unlike brake and steering, writing the same non-zero torque again still wakes the body and
  // clears the hold, so a driven wheel cannot settle into rest. A zero torque leaves the rest
  // state alone.
  if (t != 0.0f) {
    mHoldTimer = 0.0f;
    mHeld = false;
    if (RigidBody* b = AttachedRigidBody()) b->WakeUp();
    if (mGroup) mGroup->ResetRest();
  }
}

void WheelCollider::SetBrakeTorque(float t) {
  if (Reject("brake torque", t)) return;
  t = std::max(0.0f, t);
  if (t == mBrakeTorque) return;  // scripts write it every step: only a change wakes the body
  mBrakeTorque = t;
  WakeBody();
}

void WheelCollider::SetSteerAngle(float deg) {
  if (Reject("steer angle", deg)) return;
  if (deg == mSteerAngle) return;
  mSteerAngle = deg;
  // Cached so SteeredForward needs only one rotation per call; it must change together with
  // mSteerAngle. Example: 90 degrees turns (0, 0, 1) into (1, 0, 0), the object's right.
  mSteerLocal = math::AngleAxis(deg, Vector3(0, 1, 0)) * Vector3(0, 0, 1);
  WakeBody();
}

void WheelCollider::WakeBody() {
  RigidBody* b = AttachedRigidBody();
  if (b && b->IsSleeping()) b->WakeUp();
  if (mGroup) mGroup->ResetRest();  // what held the body at rest has changed
}

void WheelCollider::ConfigureSubsteps(float threshold, int below, int above) {
  if (Reject("sub-step speed threshold", threshold)) return;
  // Bad counts are reported and clamped, not refused: (0, 5000) is stored as (1, 1000).
  if (below < 1 || above < 1 || below > cMaxSubsteps || above > cMaxSubsteps)
    Log::Error("WheelCollider '{0}': sub-steps ({1}, {2}) clamped to 1-{3}", Owner().Name(), below, above, cMaxSubsteps);
  mSubstepThreshold = threshold;
  mStepsBelow = std::clamp(below, 1, cMaxSubsteps);
  mStepsAbove = std::clamp(above, 1, cMaxSubsteps);
  // The values are kept on the wheel as well as passed on, so they are not lost when no group
  // exists yet.
  mSubstepsConfigured = true;
  if (mGroup) mGroup->ConfigureSubsteps(mSubstepThreshold, mStepsBelow, mStepsAbove);
}

// --- State --------------------------------------------------------------------------------

RigidBody* WheelCollider::AttachedRigidBody() const {
  // The group's body comes first and can be null once that body is gone, so callers must check the
  // result even for a grouped wheel.
  if (mGroup) return mGroup->Body();
  return GetComponentInParent<RigidBody>();
}

bool WheelCollider::GetGroundHit(WheelHit& out) const {
  if (!mGrounded || !IsActiveAndEnabled()) return false;
  out = mHit;
  return true;
}

float WheelCollider::Compression01() const {
  // With zero travel the wheel counts as fully compressed, which also avoids dividing by zero.
  // Example: travel 0.3 and extension 0.15 give 0.5.
  return mSuspensionDistance > 0.0f ? std::clamp(1.0f - mExtension / mSuspensionDistance, 0.0f, 1.0f) : 1.0f;
}

Vector3 WheelCollider::SteeredForward() const {
  const Quaternion rot = GetTransform().Rotation();
  return rot * mSteerLocal;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform& t = GetTransform();
  const Quaternion rot = t.Rotation();
  const float ext = (mGrounded && IsActiveAndEnabled()) ? mExtension : mSuspensionDistance;
  position = t.Position() + rot * (mCenter - Vector3(0, ext, 0));
  // The rightmost factor acts first: the wheel spins about its own axle, then that axle is
  // steered, then the object's rotation applies. Swapping steer and spin would make the axle
  // wobble as the wheel rolls.
  rotation = glm::normalize(rot * math::AngleAxis(mSteerAngle, Vector3(0, 1, 0)) *
                            math::AngleAxis(mSpinAngle * math::cRad2Deg, Vector3(1, 0, 0)));
}

float WheelCollider::ForceCap() const {
  // With the default spring and a 3000 N preload: 3 x (3000 + 35000 x 0.3) + 4500 x 5 = 63000 N.
  return cForceCapFactor * (mPreload + mSpring.spring * mSuspensionDistance) + mSpring.damper * cCapSpeed;
}

// --- Lifecycle ----------------------------------------------------------------------------

void WheelCollider::OnEnable() {
  mWorld = &PhysicsWorld::Of(GetRuntime());
  mWorld->AddStepListener(this);
  JoinGroup();
}

void WheelCollider::OnDisable() {
  if (mWorld) mWorld->RemoveStepListener(this);
  mWorld = nullptr;
  LeaveGroup();
  // Contact and rest state are cleared so that re-enabling starts as an airborne wheel. Spin
  // speed, spin angle and the commands are kept.
  mGrounded = mWasGrounded = mHeld = mAnchored = false;
  mHoldTimer = 0.0f;
  mHit = WheelHit{};
  mExtension = mSuspensionDistance;
  mCompression = mPrevCompression = 0.0f;
}

void WheelCollider::OnParentChanged() {
  // A null world means the wheel is disabled; OnEnable will join the right group later.
  if (!mWorld) return;
  LeaveGroup();
  JoinGroup();
}

void WheelCollider::JoinGroup() {
  RigidBody* body = GetComponentInParent<RigidBody>();
  if (!body) return;
  // Looks for a wheel under the same body that already has a group, so that all of them share one.
  // Comparing Body() skips wheels grouped under a different body. Expects mGroup to be null on
  // entry, hence LeaveGroup comes first when the parent changes.
  for (WheelCollider* other : body->GetComponentsInChildren<WheelCollider>()) {
    if (other != this && other->mGroup && other->mGroup->Body() == body) {
      mGroup = other->mGroup;
      break;
    }
  }
  if (!mGroup) mGroup = std::make_shared<SuspensionGroup>(*body);
  mGroup->Add(*this);
}

void WheelCollider::LeaveGroup() {
  if (!mGroup) return;
  // Removal has to precede the reset, because this wheel may hold the last reference to the group.
  mGroup->Remove(*this);
  mGroup.reset();
}

// --- Step ---------------------------------------------------------------------------------

void WheelCollider::OnPrePhysicsStep(PhysicsWorld& world, float dt) {
  // A group whose body has gone is dropped first, so the same step can join another body or fall
  // through to the bodiless path. The shared group gets one Step call from each of its listening
  // wheels.
  if (mGroup && !mGroup->Body()) LeaveGroup();
  if (!mGroup) JoinGroup();  // a body added after the wheel
  if (mGroup) mGroup->Step(world, dt);
  else StepWithoutBody(world, dt);
}

LayerMask WheelCollider::ContactMask(const PhysicsWorld& world) const {
  const int layer = Owner().Layer();
  LayerMask mask{0};
  for (int b = 0; b < PhysicsWorld::cLayerCount; ++b)
    if (world.LayerCollides(layer, b)) mask.bits |= 1u << b;
  return mask;
}

void WheelCollider::ContactRay(Vector3& origin, Vector3& up) const {
  const Transform& t = GetTransform();
  const Quaternion rot = t.Rotation();
  up = rot * Vector3(0, 1, 0);
  origin = t.Position() + rot * mCenter;
}

bool WheelCollider::QueryContact(PhysicsWorld& world, const RigidBody* exclude, LayerMask mask, const Vector3& origin,
                                 const Vector3& up, Vector3& point, WheelRays* rays, float keep) {
  // Saved before anything is overwritten, so the change in compression over the step can be taken
  // from the two values.
  mPrevCompression = mCompression;
  mWasGrounded = mGrounded;
  const float travel = mSuspensionDistance;
  RaycastHit hit;
  bool ok = false;
  float centreDrop = 0.0f;  // how far the wheel centre sits below the compressed centre (m)
  if (mContactMode == WheelContactMode::SphereSweep && travel > 0.0f) {
    ok = world.SphereCast(origin, mRadius, -up, hit, travel, mask, TriggerQuery::Ignore, exclude);
    centreDrop = hit.distance;
  }
  if (!ok) {
    // Ray mode, or a sphere that already overlaps the ground at full compression.
    // Box hits come back exact (slab test); other shapes carry Bullet's ~1 cm cast error.
    ok = rays ? rays->Raycast(origin, -up, travel + mRadius, mask, keep, hit)
              : world.Raycast(origin, -up, hit, travel + mRadius, mask, TriggerQuery::Ignore, exclude);
    // The ray reaches the ground one radius beyond the wheel centre. With travel 0.3 and radius
    // 0.5, a hit at 0.65 puts the centre 0.15 down; a hit at 0.45 gives -0.05, pressed in past the
    // stop.
    centreDrop = hit.distance - mRadius;
  }
  if (ok && glm::dot(hit.normal, up) < cMaxGroundAngleCos) ok = false;
  // Losing contact also ends the rest hold and restarts its timer, so a landing wheel must earn
  // the hold again.
  if (!ok) {
    mGrounded = false;
    mCompression = 0.0f;
    mExtension = travel;
    mHit = WheelHit{};
    mHoldTimer = 0.0f;
    mHeld = mAnchored = false;
    return false;
  }
  mGrounded = true;
  // Compression is left unclamped while the extension is clamped: a drop of -0.05 with travel 0.3
  // gives compression 0.35 but extension 0, so the overshoot stays known and the posed wheel stays
  // within its travel.
  mCompression = travel - centreDrop;
  mExtension = std::clamp(centreDrop, 0.0f, travel);
  // Only collider, point and normal are written; directions, slips and force keep their old values
  // until the caller fills them.
  mHit.collider = hit.collider;
  mHit.point = hit.point;
  mHit.normal = hit.normal;
  point = hit.point;
  return true;
}

void WheelCollider::SpinAirborne(float dt) {
  const float invI = 1.0f / (0.5f * mMass * mRadius * mRadius);
  // Damping is taken implicitly by the division, so a large rate slows the spin towards zero
  // without flipping its sign. With 20 kg and 0.5 m the inertia is 2.5, so 100 N m over 0.02 s
  // adds about 0.8 rad/s.
  mOmega = (mOmega + dt * invI * mMotorTorque) / (1.0f + dt * invI * mWheelDampingRate);
  const float brake = mBrakeTorque * dt * invI;
  // A brake able to remove more than the remaining spin stops the wheel dead instead of turning it
  // backwards.
  mOmega = std::fabs(mOmega) <= brake ? 0.0f : mOmega - std::copysign(brake, mOmega);
}

void WheelCollider::AdvanceSpinAngle(float dt) {
  mSpinAngle = std::fmod(mSpinAngle + mOmega * dt, cTwoPi);
  // fmod keeps the sign of its input, so backward rolling gives a negative angle: -0.1 becomes
  // about 6.18.
  if (mSpinAngle < 0.0f) mSpinAngle += cTwoPi;
  if (!std::isfinite(mSpinAngle)) mSpinAngle = 0.0f;
}

void WheelCollider::StepWithoutBody(PhysicsWorld& world, float dt) {
  // Must run first: the contact query and the spin inertia below use the authored values it
  // repairs.
  PrepareStep();
  Vector3 origin, up, point;
  ContactRay(origin, up);
  RigidBody* body = GetComponentInParent<RigidBody>();
  if (QueryContact(world, body, ContactMask(world), origin, up, point)) {
    const Vector3 n = mHit.normal;
    const Vector3 fwd = SteeredForward();
    // Removes the part of forward along the normal, leaving the rolling direction in the ground
    // plane. If forward is nearly parallel to the normal almost nothing is left to normalise, so a
    // fixed axis is used.
    Vector3 f = fwd - n * glm::dot(fwd, n);
    f = glm::length(f) > 1e-6f ? glm::normalize(f) : Vector3(0, 0, 1);
    mHit.forwardDir = f;
    // This operand order points sideways to the right: up (0, 1, 0) crossed with forward (0, 0, 1)
    // gives (1, 0, 0).
    mHit.sidewaysDir = glm::cross(n, f);
    mHit.force = 0.0f;
    mHit.forwardSlip = mHit.sidewaysSlip = 0.0f;
  }
  SpinAirborne(dt);
  AdvanceSpinAngle(dt);
}

}  // namespace engine
