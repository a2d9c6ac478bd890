#include "game/vehicle/BikeController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/ActionExtentions.h"

namespace Rovan {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr Vector3 cUp(0.0f, 1.0f, 0.0f);
constexpr Vector3 cForward(0.0f, 0.0f, 1.0f);

/// A lean of 30 degrees for cornering speeds (10 m/s and up), and a roll rate
/// that grows with the error: for a bike authored without its curves.
engine::AnimationCurve DefaultSpeedRoll() {
  const engine::Keyframe k[] = {{0.0f, 0.0f}, {10.0f, 30.0f}, {40.0f, 30.0f}};
  return engine::AnimationCurve::FromPoints(k);
}
engine::AnimationCurve DefaultRollRate() {
  const engine::Keyframe k[] = {{0.0f, 0.0f}, {10.0f, 1.5f}, {45.0f, 3.0f}};
  return engine::AnimationCurve::FromPoints(k);
}
}  // namespace

bool BikeController::Ready() const { return mReady; }

void BikeController::OnCreate() {
  CarController::OnCreate();
  mReady = Handlebar && FrontFork && RearFork && Wheels.size() == 2 && FrontWheel() && RearWheel();
  if (!mReady) {
    engine::Log::Error("[BikeController] {0}: a bike needs Handlebar, FrontFork, RearFork and exactly two wheels "
                       "(front, rear); it rides without lean control",
                       Owner().Name());
    return;
  }
  if (Bike.SpeedRollAngle.Empty()) {
    engine::Log::Error("[BikeController] {0}: Bike.SpeedRollAngle has no keys, using the default curve", Owner().Name());
    Bike.SpeedRollAngle = DefaultSpeedRoll();
  }
  if (Bike.RollAngualrLimit.Empty()) {
    engine::Log::Error("[BikeController] {0}: Bike.RollAngualrLimit has no keys, using the default curve", Owner().Name());
    Bike.RollAngualrLimit = DefaultRollRate();
  }
  engine::Transform& rearFork = *RearFork.Live();
  if (!RearForkParent) {
    // The swing arm turns about its own origin: a pivot object there carries it.
    engine::Scene* scene = Owner().GetScene();
    const std::string name = rearFork.Owner().Name() + "_Parent";
    engine::SceneObject& pivot = scene ? scene->CreateObject(name) : engine::SceneObject::Create(name);
    engine::Transform& pt = pivot.GetTransform();
    pt.SetParent(rearFork.Parent(), false);
    pt.SetLocalPositionAndRotation(rearFork.LocalPosition(), math::Identity());
    rearFork.SetParent(&pt, true);
    RearForkParent.Reset(&pt);
  }
  HandlebarAwakeRotation = Handlebar->LocalRotation();
  FrontForkAwakePosition = FrontFork->LocalPosition();
  const Vector3 v = rearFork.InverseTransformPoint(RearWheel()->GetTransform().Position());
  Vector3 euler = math::EulerAngles(math::LookRotation(-v, cUp));
  euler.x = -euler.x;
  RearForkAwakeLockRotation = math::Euler(euler);
}

void BikeController::SetCenterOfMass(const Vector3& local) {
  // Only a change is written: a moved centre rebuilds the body's inertia.
  if (engine::RigidBody* rb = RB(); rb && rb->CenterOfMass() != local) rb->SetCenterOfMass(local);
}

void BikeController::OnFixedStep() {
  CarController::OnFixedStep();
  engine::RigidBody* rb = RB();
  if (!rb || !mReady) return;
  const float dt = GetTime().FixedDelta();
  engine::Transform& t = GetTransform();
  const Vector3 lv = t.InverseTransformDirection(rb->Velocity());
  const Vector3 d = PrevVelocity - lv;
  PrevVelocity = lv;

  Wheel* front = FrontWheel();
  Wheel* rear = RearWheel();
  if (mInCrash || !front || !rear || front->IsDead() || rear->IsDead()) return;

  if (math::SqrMagnitude(d) > Bike.MaxSqrGForceForCrash || (lv.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded())) {
    mInCrash = true;
    ActionExtentions::SafeInvoke(OnCrashAction);
    SetBlockControl(true);
    if (const engine::Transform* com = COM.Live()) SetCenterOfMass(com->LocalPosition());
    return;
  }

  // Ground normal: the mean of the grounded wheels' contact normals.
  Vector3 n = cUp;
  if (VehicleIsGrounded()) {
    Vector3 sum(0.0f);
    for (const Wheel* w : {front, rear})
      if (w->IsGrounded()) sum += w->GetHit().normal;
    if (math::SqrMagnitude(sum) > 1e-8f) n = math::Normalized(sum);
  }
  const float roll = math::SignedAngle(n, t.Up(), t.Forward());

  // Target lean on the ground: the lean that balances the turn the bike is
  // making, tan(lean) = lateral acceleration / g = forward speed x yaw rate / g,
  // limited to SpeedRollAngle(speed) and smoothed over cLeanSmoothing seconds.
  // The yaw rate is the body's, bounded by the one the steering asks for
  // (speed x tan(steer) / wheelbase, same sign, no more): riding straight the
  // bound is zero, so the tyres' jitter and the lean's own effect on the path
  // cannot tip the bike over; in a turn the tyres' slip makes the body's rate
  // the smaller one. In the air the rider's steering leans the bike.
  const float k = Bike.SpeedRollAngle.Evaluate(CurrentSpeed());
  if (front->IsGrounded()) {
    const float wheelbase = std::fabs(t.InverseTransformPoint(front->GetTransform().Position()).z -
                                      t.InverseTransformPoint(rear->GetTransform().Position()).z);
    const float steered = wheelbase > 0.1f ? lv.z * std::tan(CurrentSteerAngle * math::cDeg2Rad) / wheelbase : 0.0f;
    const float turning = math::Dot(rb->AngularVelocity(), n);  // rad/s, + turning right
    const float yawRate = math::Clamp(turning, std::min(steered, 0.0f), std::max(steered, 0.0f));
    const float balance = math::cRad2Deg * std::atan(lv.z * yawRate / cGravity);
    mTurnLean += (math::Clamp(balance, -k, k) - mTurnLean) * math::Clamp01(dt / cLeanSmoothing);
  } else {
    mTurnLean = 0.0f;
  }
  const float target = front->IsGrounded() ? mTurnLean : -k * HorizontalControl();

  if (const ICarControl* driver = CarControl()) {
    AdditionalYawAngular = front->IsGrounded() ? 0.0f : Bike.MaxYawAngularInAir * dt * driver->Horizontal();
    const float p = driver->Pitch();
    if (VehicleIsGrounded()) {
      const float h = (front->GetTransform().Position().y - rear->GetTransform().Position().y) /
                      Bike.MaxHeightDiffWheelsForChangeCom;
      const Vector3 com = COM ? COM->LocalPosition() : rb->CenterOfMass();
      if (p > 0.0f && FrontComPosition) {
        SetCenterOfMass(math::Lerp(FrontComPosition->LocalPosition(), com, math::Clamp01(-h)));
      } else if (p < 0.0f && RearComPosition) {
        SetCenterOfMass(math::Lerp(RearComPosition->LocalPosition(), com, math::Clamp01(h)));
      } else if (COM) {
        SetCenterOfMass(com);
      }
      AdditionalPitchAngular = 0.0f;
    } else {
      AdditionalPitchAngular = Bike.MaxPitchAngularInAir * dt * p;
    }
  }

  if (CurrentGear() == -1) {
    if (engine::WheelCollider* c = rear->WheelCollider()) rear->SetMotorTorque(c->Rpm() == 0.0f ? -0.001f : 0.0f, false);
    const ICarControl* driver = CarControl();
    const float wanted = -(driver && !BlockControl() ? driver->BrakeReverse() : 0.0f) * Bike.TargetReverseSpeed;
    Vector3 local = lv;
    local.z = math::MoveTowards(lv.z, wanted, cReverseAcceleration * dt);
    rb->SetVelocity(t.TransformDirection(local));
  }

  const float e = target - roll;
  Vector3 la = t.InverseTransformDirection(rb->AngularVelocity());
  la = Vector3(la.x + AdditionalPitchAngular, la.y, math::Sign(e) * Bike.RollAngualrLimit.Evaluate(std::fabs(e)));
  const Vector3 w = t.TransformDirection(la);

  // The wheel objects turn back by the lean about the forward axis: a tyre is
  // round, so its suspension and contact act along the ground's normal below
  // the wheel however far the bike leans, not along the tilted frame (which
  // would push the leaned bike sideways and turn it out of its lean).
  const float shift = -(Bike.WheelOffsetInMaxRoll * math::Clamp(roll / 90.0f, -1.0f, 1.0f));
  const Quaternion upright = math::AngleAxis(-roll, cForward);
  for (Wheel* wheel : {front, rear}) {
    engine::Transform& wt = wheel->GetTransform();
    Vector3 p = wt.LocalPosition();
    p.x = shift;
    wt.SetLocalPositionAndRotation(p, upright);
  }
  rb->SetAngularVelocity(Vector3(w.x, w.y + AdditionalYawAngular, w.z));
}

void BikeController::OnLateUpdate() {
  if (!mReady || !VehicleIsVisible()) return;
  Handlebar->SetLocalRotation(HandlebarAwakeRotation * math::AngleAxis(CurrentSteerAngle, cUp));
  if (Wheel* front = FrontWheel(); front && !front->IsDead()) {
    const Vector3 p = front->GetTransform().InverseTransformPoint(front->Position);
    FrontFork->SetLocalPosition(math::Lerp(FrontFork->LocalPosition(), p + FrontForkAwakePosition, 0.5f));
  }
  if (Wheel* rear = RearWheel(); rear && !rear->IsDead() && RearForkParent) {
    const Vector3 q = RearForkParent->InverseTransformPoint(rear->Position);
    const Quaternion look = math::LookRotation(Vector3(0.0f, -q.y, -q.z), cUp);
    RearFork->SetLocalRotation(math::Slerp(RearFork->LocalRotation(), RearForkAwakeLockRotation * look, 0.5f));
  }
}

void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  mInCrash = false;
  SetBlockControl(false);
  PrevVelocity = Vector3(0.0f);
  mTurnLean = 0.0f;
}

}  // namespace Rovan
