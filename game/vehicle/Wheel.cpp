#include "game/vehicle/Wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/bridge/PhysicsMeshBridge.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/components/MeshFilter.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

using engine::Log;
using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr Vector3 cUp(0.0f, 1.0f, 0.0f);
constexpr Vector3 cForward(0.0f, 0.0f, 1.0f);
constexpr Vector3 cRight(1.0f, 0.0f, 0.0f);
/// Sub-stepping of the wheel set: 100 tyre steps per fixed step below 40 m/s, 20 above.
constexpr float cSubstepSpeed = 40.0f;
constexpr int cStepsBelow = 100;
constexpr int cStepsAbove = 20;
/// Share of the remaining gap the view closes each frame (per frame, not per second).
constexpr float cViewFollow = 0.3f;
/// Visual spin per rpm and second. A true rev/min -> deg/s factor would be 6;
/// the view turns by 6.28 (the tuned look the wheel effects are matched to).
constexpr float cSpinDegreesPerRpmSecond = 6.28f;
/// Sideways stiffness factor at and beyond twice the forward extremum slip.
constexpr float cMinSidewaysShare = 0.3f;
constexpr float cAntiRollScale = 3.0f;
/// Change of the axle's SuspensionPos difference a sleeping car ignores (0.1 % of the travel).
constexpr float cAntiRollSameDifference = 1e-3f;

float FiniteAbs(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }

/// A mesh collider authored in the view without a mesh source gets the
/// view's shown mesh, convex, so the loose wheel rolls on its tyre.
void PrepareLooseWheelCollider(engine::MeshCollider& collider) {
  collider.SetConvex(true);
  if (collider.Mesh()) return;
  const engine::MeshFilter* filter = collider.GetComponent<engine::MeshFilter>();
  if (const engine::Mesh* mesh = filter ? filter->SharedMesh() : nullptr)
    collider.SetMesh(engine::MakePhysicsMeshSource(*mesh));
}
}  // namespace

engine::WheelCollider* Wheel::WheelCollider() const { return mWheelCollider.Live(); }

float Wheel::RPM() const {
  const engine::WheelCollider* c = WheelCollider();
  return c ? c->Rpm() : 0.0f;
}

float Wheel::Radius() const {
  const engine::WheelCollider* c = WheelCollider();
  return c ? c->Radius() : 0.0f;
}

bool Wheel::HasForwardSlip() const {
  const engine::WheelCollider* c = WheelCollider();
  return c && mCurrentForwardSlip > c->ForwardFriction().asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
  const engine::WheelCollider* c = WheelCollider();
  return c && mCurrentSidewaysSlip > c->SidewaysFriction().asymptoteSlip;
}

bool Wheel::IsGrounded() const {
  const engine::WheelCollider* c = WheelCollider();
  return !IsDead() && c && c->IsGrounded();
}

const std::shared_ptr<const GroundConfig>& Wheel::DefaultGroundConfig() {
  return GroundDetection::GetDefaultGroundConfig();
}

void Wheel::SetCurrentGroundConfig(const std::shared_ptr<const GroundConfig>& config) {
  if (config == mCurrentGroundConfig) return;
  mCurrentGroundConfig = config;
  // Null (a scene without a default config) keeps the last stiffness.
  if (config) GroundStiffness = config->WheelStiffness;
}

// --- Commands ---------------------------------------------------------------------------------

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  if (!DriveWheel && !forceSetTroque) return;
  if (engine::WheelCollider* c = WheelCollider()) c->SetMotorTorque(motorTorque);
}

void Wheel::SetSteerAngle(float steerAngle) {
  if (math::Approximately(SteerPercent, 0.0f)) return;
  if (engine::WheelCollider* c = WheelCollider()) c->SetSteerAngle(SteerPercent * steerAngle);
}

void Wheel::SetBrakeTorque(float brakeTorque) { SetBrakeDemand(MaxBrakeTorque * brakeTorque); }

void Wheel::SetHandBrake(bool handBrake) { SetBrakeDemand(HandBrakeWheel && handBrake ? MaxBrakeTorque : 0.0f); }

void Wheel::SetBrakeDemand(float torque) {
  if (torque == CurrentBrakeTorque) return;
  CurrentBrakeTorque = torque;
  mSettled = false;  // the next step ramps the collider's brake (and wakes the body)
}

// --- Creation ---------------------------------------------------------------------------------

void Wheel::OnCreate() {
  Vehicle.Reset(GetComponentInParent<VehicleController>());
  if (!Vehicle) {
    Log::Error("[Wheel] Parents without CarController");
    GetRuntime().Destroy(*this);
    return;
  }
  mWheelCollider.Reset(GetComponent<engine::WheelCollider>());
  if (!mWheelCollider) Log::Error("[Wheel] {0}: no WheelCollider on the wheel object", Owner().Name());
  if (!WheelView) Log::Error("[Wheel] {0}: WheelView is not set", Owner().Name());
  if (engine::WheelCollider* c = WheelCollider()) c->ConfigureSubsteps(cSubstepSpeed, cStepsBelow, cStepsAbove);
  mLocalPositionOnAwake = GetTransform().LocalPosition();
  InitDamageObject();
  if (engine::Transform* view = WheelView.Live()) {
    mViewChildren.clear();
    for (int i = 0; i < view->ChildCount(); ++i) mViewChildren.emplace_back(view->Child(i));
  }
  SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
  Vehicle->AfterResetVehicleAction.Add(this, &Wheel::OnResetVehicle);
  ReadPose();
  mSuspensionPos = mPrevSuspensionPos = MeasureSuspensionPos();
}

void Wheel::OnDestroy() {
  if (VehicleController* v = Vehicle.Get()) v->AfterResetVehicleAction.RemoveAll(this);
}

void Wheel::OnResetVehicle() {
  mSettled = false;
  mCurrentForwardSlip = 0.0f;
  mCurrentSidewaysSlip = 0.0f;
  mSlipNormalized = 0.0f;
  SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
}

void Wheel::ReadPose() {
  if (const engine::WheelCollider* c = WheelCollider()) c->GetWorldPose(Position, Rotation);
  // The wheel object's own frame (not the world offset), so a car created
  // pitched or rolled measures its suspension the same as an upright one.
  mLocalWheelPosition = GetTransform().InverseTransformPoint(Position);
}

float Wheel::MeasureSuspensionPos() const {
  const engine::WheelCollider* c = WheelCollider();
  if (!c) return 0.0f;
  const float top = c->Center().y;
  return math::InverseLerp(top - c->SuspensionDistance(), top, mLocalWheelPosition.y);
}

// --- Fixed step -------------------------------------------------------------------------------

Wheel::SettledState Wheel::Settled(const engine::WheelCollider& collider) const {
  return {mCurrentForwardSlip, mCurrentSidewaysSlip, mSuspensionPos, mPrevSuspensionPos, mWheelTemperature,
          mLastAntiRollForce, GroundStiffness, CurrentBrakeTorque, collider.BrakeTorque()};
}

void Wheel::OnFixedStep() {
  engine::WheelCollider* collider = WheelCollider();
  if (!collider) return;
  // While the body sleeps the collider's contact and pose are frozen, so once
  // a step has left this wheel's state as it found it, every further step
  // would too: skip them until the body wakes, the car commands a new brake
  // or the anti-roll bar is changed.
  const engine::RigidBody* body = collider->AttachedRigidBody();
  const bool asleep = body && body->IsSleeping();
  if (asleep && mSettled && AntiRollBar == mSettledAntiRollBar) return;
  const SettledState before = asleep ? Settled(*collider) : SettledState{};
  Step(*collider);
  mSettled = asleep && Settled(*collider) == before;
  mSettledAntiRollBar = AntiRollBar;
}

void Wheel::Step(engine::WheelCollider& collider) {
  ReadPose();
  float targetTemperature = 0.0f;
  if (collider.GetGroundHit(Hit)) {
    // A non-finite slip (a skipped, blown-up tyre step) would stay in the
    // running average for good: it counts as no slip.
    mCurrentForwardSlip = (mCurrentForwardSlip + FiniteAbs(Hit.forwardSlip)) * 0.5f;
    mCurrentSidewaysSlip = (mCurrentSidewaysSlip + FiniteAbs(Hit.sidewaysSlip)) * 0.5f;
    mHitPoint = Hit.point;
    // The collider keeps extremum slips > 0 (it rejects curves that are not).
    const float forwardExtremum = collider.ForwardFriction().extremumSlip;
    const float sidewaysExtremum = collider.SidewaysFriction().extremumSlip;
    mForwardSlipNormalized = forwardExtremum > 0.0f ? mCurrentForwardSlip / forwardExtremum : 0.0f;
    mSidewaysSlipNormalized = sidewaysExtremum > 0.0f ? mCurrentSidewaysSlip / sidewaysExtremum : 0.0f;
    mSlipNormalized = std::max(mForwardSlipNormalized, mSidewaysSlipNormalized);

    std::shared_ptr<const GroundConfig> config = GroundDetection::GetDefaultGroundConfig();
    if (Hit.collider) {
      if (IGroundEntity* entity = GroundDetection::GetGroundEntity(&Hit.collider->Owner()))
        config = entity->GetGroundConfig(Hit.point);
    }
    targetTemperature = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
    SetCurrentGroundConfig(config);
    mPrevSuspensionPos = mSuspensionPos;
    mSuspensionPos = MeasureSuspensionPos();
    mSuspensionPosDiff = mSuspensionPos - mPrevSuspensionPos;
  } else {
    mCurrentForwardSlip = mCurrentSidewaysSlip = 0.0f;
    mSlipNormalized = mForwardSlipNormalized = mSidewaysSlipNormalized = 0.0f;
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
    mSuspensionPos = mPrevSuspensionPos = mSuspensionPosDiff = 0.0f;
  }
  // A full heat-up or cool-down takes 1 / 0.1 = 10 s.
  mWheelTemperature = math::MoveTowards(mWheelTemperature, targetTemperature,
                                        GetTime().FixedDelta() * TemperatureChangeSpeed);
  ApplyStiffness(collider);
  ApplyBrake(collider);
  ApplyAntiRoll(collider);
}

void Wheel::ApplyStiffness(engine::WheelCollider& collider) {
  // Sideways grip is full while the forward slip is within the extremum slip,
  // falls linearly to 30 % at twice the extremum and stays there: a spinning or
  // locked tyre has little grip left for cornering.
  engine::WheelFrictionCurve forward = collider.ForwardFriction();
  forward.stiffness = GroundStiffness;
  collider.SetForwardFriction(forward);
  engine::WheelFrictionCurve sideways = collider.SidewaysFriction();
  sideways.stiffness =
      GroundStiffness * math::Lerp(cMinSidewaysShare, 1.0f, math::InverseLerp(2.0f, 1.0f, mForwardSlipNormalized));
  collider.SetSidewaysFriction(sideways);
}

void Wheel::ApplyBrake(engine::WheelCollider& collider) {
  // Build-up: each step closes BrakeSpeed x dt of the gap (2 x 0.02 = 4 %);
  // release is immediate.
  const float current = collider.BrakeTorque();
  if (CurrentBrakeTorque > current)
    collider.SetBrakeTorque(math::Lerp(current, CurrentBrakeTorque, BrakeSpeed * GetTime().FixedDelta()));
  else
    collider.SetBrakeTorque(CurrentBrakeTorque);
}

void Wheel::ApplyAntiRoll(engine::WheelCollider& collider) {
  const Wheel* partner = AntiRollWheel.Live();
  engine::RigidBody* body = collider.AttachedRigidBody();
  if (!partner || !IsGrounded() || !body) {
    mLastAntiRollForce = 0.0f;
    return;
  }
  // The partner's contact is not consulted: airborne it reads 0 (fully extended).
  // Each wheel of the pair applies its own, opposite force.
  const float perDifference = AntiRollBar * cAntiRollScale * body->Mass();
  const float force = (mSuspensionPos - partner->SuspensionPos()) * perDifference;
  if (body->IsSleeping()) {
    // The car went to sleep in balance with the force of its last awake step;
    // the same force again would only wake it. Its suspension is frozen, up to
    // the last awake step's settling (well under 0.1 % of the travel), so that
    // much counts as the same. A force that is gone (a bar taken off) wakes it.
    if (std::fabs(force - mLastAntiRollForce) <= cAntiRollSameDifference * std::fabs(perDifference)) return;
    if (force == 0.0f) body->WakeUp();
  }
  mLastAntiRollForce = force;
  if (force == 0.0f) return;  // a level axle pushes nothing
  const engine::Transform& t = GetTransform();
  body->AddForceAtPosition(t.Up() * force, t.Position(), engine::ForceMode::Force);
}

// --- Visual step ------------------------------------------------------------------------------

void Wheel::OnLateUpdate() {
  VehicleController* vehicle = Vehicle.Live();
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  engine::WheelCollider* collider = WheelCollider();
  engine::Transform* view = WheelView.Live();
  if (!collider || !view) return;
  collider->GetWorldPose(Position, Rotation);

  const Vector3 viewPos = view->LocalPosition();
  const Vector3 p = viewPos + (mLocalWheelPosition - viewPos) * cViewFollow;
  view->SetLocalPosition(p);

  // Wrapped so the angle keeps its precision over a long drive.
  CurrentRotateAngle = math::Repeat(CurrentRotateAngle + collider->Rpm() * GetTime().Delta() * cSpinDegreesPerRpmSecond,
                                    360.0f);

  const Wheel* partner = AntiRollWheel.Live();
  float camber;
  if (!DependentSuspension || !partner) {
    camber = (mSuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
    if (GetTransform().LocalPosition().x < 0.0f) camber = -camber;  // left side
  } else if (GetTransform().LocalPosition().x < partner->GetTransform().LocalPosition().x) {
    camber = MaxSuspensionWheelAngle * (partner->SuspensionPos() - mSuspensionPos) * 0.5f;
  } else {
    camber = MaxSuspensionWheelAngle * (mSuspensionPos - partner->SuspensionPos()) * 0.5f;
  }
  const Quaternion hub = math::AngleAxis(camber, cForward) * math::AngleAxis(collider->SteerAngle(), cUp);
  view->SetLocalRotation(hub * math::AngleAxis(CurrentRotateAngle, cRight));
  if (engine::Transform* wheelHub = WheelHub.Live()) wheelHub->SetLocalPositionAndRotation(p, hub);
}

// --- Damage -----------------------------------------------------------------------------------

void Wheel::SetDamage(float damage) {
  const float d = GetClampedDamage(damage);
  MoveableDO::SetDamage(d);
  // Without a reference health (authored 0) there is no scale for the tilt.
  if (!(InitHealth() > 0.0f)) return;
  const Quaternion turn = math::AngleAxis(MaxVisualDamageAngle * d / InitHealth(), cUp);
  for (const engine::Ref<engine::Transform>& child : mViewChildren)
    if (engine::Transform* c = child.Live()) c->SetLocalRotation(c->LocalRotation() * turn);
}

void Wheel::DoDeath() {
  MoveableDO::DoDeath();
  mCurrentForwardSlip = mCurrentSidewaysSlip = mSlipNormalized = 0.0f;
  Hit = engine::WheelHit{};
  SetEnabled(false);
  engine::WheelCollider* collider = WheelCollider();
  // The car's body, read before the collider lets go of it.
  const engine::RigidBody* carBody = collider ? collider->AttachedRigidBody() : nullptr;
  if (collider) collider->SetEnabled(false);
  engine::Transform* view = WheelView.Live();
  if (!view) return;
  view->SetParent(nullptr, true);
  if (auto* meshCollider = view->GetComponentInChildren<engine::MeshCollider>(engine::Inactive::Include)) {
    PrepareLooseWheelCollider(*meshCollider);
    meshCollider->SetEnabled(true);
  }
  auto& body = view->Owner().AddComponent<engine::RigidBody>();
  if (collider) body.SetMass(collider->Mass());
  // The wheel flies off with the car's motion at its centre, not from rest.
  if (carBody) {
    body.SetVelocity(carBody->PointVelocity(view->Position()));
    body.SetAngularVelocity(carBody->AngularVelocity());
  }
}

}  // namespace Rovan
