/*
 * Drives a car along its route with a bias towards sliding. Each fixed step lets the base advance
 * the route progress first, then either counts out a reverse or runs ForwardStep and after it
 * ForwardRay. What the ray finds is kept in AheadRB and DistanceToAheadRB, so it slows the car
 * from the next step on and holds until the next ray. Once an open route is finished, the step
 * only holds the hand brake.
 */
#include "game/ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/DebugDraw.h"
#include "game/ai/AIDebugView.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using engine::Vector3;
namespace math = engine::math;

namespace {
const Vector3 cForward(0.0f, 0.0f, 1.0f);
const Vector3 cUp(0.0f, 1.0f, 0.0f);
constexpr float cNoHit = 3.4028235e38f;
}  // namespace

void DriftAIControl::OnStart() {
  PositioningAIControl::OnStart();
  if (!StartSucceeded()) return;
  // The settings are copied, unlike the base record, so a later change to the asset does not reach
  // a started driver. An asset of another kind gives the defaults.
  if (auto drift = AIConfigAsset.As<DriftAIConfigAsset>()) DriftAIConfig = drift->DriftAIConfig;
  else DriftAIConfig = Rovan::DriftAIConfig{};
  const Vector3 size = Car()->Bounds().Size();
  // Half the longest side plus a margin puts the ray's origin outside the car's own box: a longest
  // side of 4.5 m gives 2.75 m.
  StartPointDistance = 0.5f * std::max(size.x, std::max(size.y, size.z)) + 0.5f;
}

void DriftAIControl::OnFixedStep() {
  if (Finished()) {
    SetHandBrake(true);
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    return;
  }
  PositioningAIControl::OnFixedStep();
  if (!Car() || !AIPath) return;
  const float dt = GetTime().FixedDelta();
  if (Reverse) {
    ReversingStep(dt);
    return;
  }
  ForwardStep(dt);
  ForwardRay(GetTime().TimeF());
}

void DriftAIControl::ForwardStep(float dt) {
  CarController& car = *Car();
  Rovan::AIPath& path = *AIPath.Live();
  const engine::Transform& t = GetTransform();
  const float v = car.CurrentSpeed();
  const float p = ProgressDistance();
  // With an offset of 5 m and a factor of 0.2, a car at 20 m/s looks 9 m past its progress.
  mTargetPoint = path.GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
  mTurnPredictionPoint = path.GetRoutePoint(p + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
  mTargetPointResult = 0.5f * (mTargetPoint.Position + mTurnPredictionPoint.Position);

  Vector3 local = t.InverseTransformPoint(mTargetPointResult);
  // Dropping the height keeps slopes out of the steering angle.
  local.y = 0.0f;
  const float a = math::SqrMagnitude(local) > 0.0f ? math::SignedAngle(cForward, local, cUp) : 0.0f;
  mLookAngle = a;
  const float f = LookAngleSppedFactor();
  // For f = 30, an angle of 0 gives 1 (MaxSpeed), 15 gives 0.5 and 30 gives 0 (MinSpeed). A factor
  // of 0 turns the slow-down off.
  const float k = std::min(1.0f, std::fabs(1.0f - (f != 0.0f ? std::fabs(a) / f : 0.0f)));
  float target = math::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  if (const engine::RigidBody* ahead = AheadRB.Live()) {
    const float u = math::Magnitude(ahead->Velocity());
    // Behind a car at 10 m/s, a target of 30 becomes 18 at 6 m of a 15 m ray. The min keeps a
    // faster car ahead from raising the target.
    target = std::min(target, math::Lerp(u, target, math::Clamp01(DistanceToAheadRB / DriftAIConfig.ObstacleHitDistance)));
  }
  mTargetSpeed = target;
  const float pedal = PedalFor(std::min(target, SpeedLimit), v);
  if (std::fabs(a) > f && car.VelocityAngle() < 15.0f) {
    // A sharp turn the car does not slide through yet: no pedal brake, the hand brake instead.
    SetHandBrake(pedal < -0.1f);
    // A pedal of -0.5 ends as no pedal with the hand brake on; 0.3 passes unchanged with it off.
    SetVertical(math::Clamp(pedal, 0.0f, 1.0f));
  } else {
    SetVertical(math::Clamp(pedal, -1.0f, 1.0f));
    SetHandBrake(false);
  }
  SteerTowards(a, car);

  StuckStep(v, dt, -1.0f, car);
}


void DriftAIControl::ForwardRay(float now) {
  if (now - LastMainHitTime < DriftAIConfig.HitDellayTime) return;
  // Cleared before the cast, so that a miss forgets the car last seen instead of slowing for it
  // further.
  AheadRB.Reset(nullptr);
  LastMainHitTime = now;
  DistanceToAheadRB = cNoHit;
  const engine::Transform& t = GetTransform();
  const engine::RigidBody* rb = Car()->RB();
  // Half way between heading and travel; shorter than 1 while the car slides.
  const Vector3 d = 0.5f * (t.Forward() + (rb ? math::Normalized(rb->Velocity()) : Vector3(0.0f)));
  const Vector3 origin = t.TransformPoint(Vector3(0.0f, DriftAIConfig.HitPointHeight, 0.0f)) + d * StartPointDistance;
  engine::RaycastHit hit;
  // Heading and travel cancel out when the car rolls straight backwards; there is no direction to
  // cast along then, and the step counts as a miss.
  const bool found = math::SqrMagnitude(d) > 1e-8f &&
                     Physics()->Raycast(origin, d, hit, DriftAIConfig.ObstacleHitDistance, AiDetectionMask(),
                                        engine::TriggerQuery::Hit);
  MainHit.Store(found, hit, origin, math::SqrMagnitude(d) > 1e-8f ? math::Normalized(d) : d,
                DriftAIConfig.ObstacleHitDistance);
  if (found) {
    DistanceToAheadRB = hit.distance;
    // A hit without a rigid body leaves this empty, so ForwardStep does not slow down for it.
    AheadRB.Reset(hit.rigidBody);
  }
}

void DriftAIControl::DrawDebug(engine::DebugDraw& draw) const {
  const CarController* car = Car();
  if (!car) return;
  draw.Line(MainHit.From, MainHit.To, MainHit.Hit() ? engine::Color::cRed : engine::Color::cGreen);
  draw.Line(GetTransform().Position(), mTargetPointResult, engine::Color::cCyan);
  draw.WireSphere(mTargetPointResult, 0.5f, engine::Color::cCyan);
  draw.WireSphere(mTargetPoint.Position, 0.5f, engine::Color::cBlue);
  draw.WireSphere(mTurnPredictionPoint.Position, 0.5f, engine::Color::cYellow);
  const Vector3 top = GetTransform().TransformPoint(Vector3(0.0f, car->Bounds().Size().y + 0.3f, 0.0f));
  // The target shown is the one before the route's limit, so it can lie above the speed the pedal
  // aims for.
  AIDebugView::SpeedBars(draw, top, car->CurrentSpeed(), mTargetSpeed);
}

}  // namespace Rovan
