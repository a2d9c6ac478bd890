/*
 * Waits with the hand brake on until the player is near or in sight, then chases it by aiming at
 * points ahead of its motion. Each fixed step runs ForwardStep before SightUpdate, so a player
 * noticed in one step is chased from the next. The two meet in InPursuit and TargetRB: ForwardStep
 * drives only while the flag is set and the target is live, and SightUpdate does nothing once the
 * flag is set.
 */
#include "game/ai/PursuitAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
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
}  // namespace

void PursuitAIControl::FindTarget() {
  engine::SceneObject* player = GetRuntime().FindObjectWithTag("Player");
  TargetRB.Reset(player ? player->GetComponent<engine::RigidBody>() : nullptr);
  // The search is repeated while there is no target, so the flag keeps the error to one line per
  // driver.
  if (!TargetRB && !mReportedNoTarget) {
    engine::Log::Error("{0}: no object tagged \"Player\" with a rigid body; the pursuit car waits", Owner().Name());
    mReportedNoTarget = true;
  }
}

void PursuitAIControl::OnStart() {
  FindTarget();
  BaseAIControl::OnStart();
  if (!StartSucceeded()) return;
  if (auto pursuit = AIConfigAsset.As<PursuitAIConfigAsset>()) PursuitAIConfig = pursuit->PursuitAIConfig;
  else PursuitAIConfig = Rovan::PursuitAIConfig{};
  // Squared once here so that the distance test in each step needs no root: 30 m becomes 900.
  VisibilityAreaIgnoreObstacleSqr = PursuitAIConfig.VisibilityAreaIgnoreObstacle * PursuitAIConfig.VisibilityAreaIgnoreObstacle;
  const Vector3 size = Car()->Bounds().Size();
  StartHitPointDistance = 0.5f * std::max(size.x, std::max(size.y, size.z)) + 0.1f;
}

void PursuitAIControl::OnFixedStep() {
  BaseAIControl::OnFixedStep();
  DropDestroyedTrigger();
  if (!Car()) return;
  const float dt = GetTime().FixedDelta();
  if (Reverse) {
    ReversingStep(dt);
    return;
  }
  ForwardStep(dt);
  SightUpdate(GetTime().TimeF());
}

void PursuitAIControl::ForwardStep(float dt) {
  // The target may be gone (the player's car destroyed): wait again, hand brake on.
  const engine::RigidBody* target = TargetRB.Live();
  if (!InPursuit || !target) {
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    SetHandBrake(true);
    return;
  }
  SetHandBrake(false);
  CarController& car = *Car();
  const engine::Transform& t = GetTransform();
  const Vector3 p = target->Position();
  const Vector3 u = target->Velocity();
  // Both settings act as seconds here, unlike the drift driver's offset in metres: 0.5 and 0.1 aim
  // 12 m ahead of a player at 20 m/s, and at the player itself when it stands still.
  TargetPoint = p + u * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
  TurnPredictionPoint = p + u * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

  Vector3 turn = t.InverseTransformPoint(TurnPredictionPoint);
  turn.y = 0.0f;
  // An unsigned angle is enough, as it only sets the speed; the steering below takes a signed one
  // to the nearer aim.
  const float look = math::SqrMagnitude(turn) > 0.0f ? math::Angle(cForward, turn) : 0.0f;
  const float f = LookAngleSppedFactor();
  // An angle of 10 with f = 40 gives 0.75, which between speeds of 5 and 45 is a wish of 35.
  const float k = std::min(1.0f, std::fabs(1.0f - (f != 0.0f ? look / f : 0.0f)));
  float wish = math::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  Vector3 aim = t.InverseTransformPoint(TargetPoint);
  // With the aim point behind the car, the lowest speed leaves room to turn round.
  if (aim.z < 0.0f) wish = MinSpeed();
  mTargetSpeed = wish;
  const float v = car.CurrentSpeed();
  SetVertical(PedalFor(wish, v));
  aim.y = 0.0f;
  const float a = math::SqrMagnitude(aim) > 0.0f ? math::SignedAngle(cForward, aim, cUp) : 0.0f;
  SteerTowards(a, car);

  // The car backs out as hard as it was pushing: a pedal of 0.6 is passed as -0.6, which
  // SetVertical stores as a BrakeReverse of 0.6.
  StuckStep(v, dt, -Vertical(), car);
}


void PursuitAIControl::SightUpdate(float now) {
  if (InPursuit) return;
  const engine::RigidBody* target = TargetRB.Live();
  if (!target) {
    // No player yet (or no longer): look again at the sight interval.
    if (now - LastHitTime < PursuitAIConfig.HitDellayTime) return;
    // The search and the sight ray share this time, so after a search the first ray waits a full
    // interval. The distance test below does not wait.
    LastHitTime = now;
    FindTarget();
    return;
  }
  const engine::Transform& t = GetTransform();
  const Vector3 position = t.Position();
  const Vector3 toTarget = target->Position() - position;
  // Within this radius neither the car's heading nor an obstacle matters, and the test runs in
  // each step outside the interval.
  if (math::SqrMagnitude(toTarget) <= VisibilityAreaIgnoreObstacleSqr) {
    InPursuit = true;
    return;
  }
  if (now - LastHitTime < PursuitAIConfig.HitDellayTime) return;
  LastHitTime = now;
  const Vector3 dir = math::Normalized(toTarget);
  const Vector3 origin = position + dir * StartHitPointDistance + Vector3(0.0f, PursuitAIConfig.HitPointHeight, 0.0f);
  engine::RaycastHit hit;
  // The ray has to hit the player itself to count as sight, so ObstacleHitMask must include the
  // player's layer too; a ray that meets nothing leaves the car waiting.
  const bool found = Physics()->Raycast(origin, dir, hit, PursuitAIConfig.VisibilityArea, PursuitAIConfig.ObstacleHitMask,
                                        engine::TriggerQuery::Hit);
  Hit.Store(found, hit, origin, dir, PursuitAIConfig.VisibilityArea);
  // A player behind or exactly beside the car is not noticed this way, even when the ray reached
  // it.
  if (math::Dot(dir, t.Forward()) <= 0.0f) InPursuit = false;
  else InPursuit = found && hit.rigidBody == target;
}

void PursuitAIControl::DrawDebug(engine::DebugDraw& draw) const {
  const CarController* car = Car();
  if (!car) return;
  // The sight ray: red where something blocked it, green where it reached the player.
  if (Hit.From != Hit.To) draw.Line(Hit.From, Hit.To, Hit.RigidBody.Live() == TargetRB.Live() ? engine::Color::cGreen : engine::Color::cRed);
  if (InPursuit) {
    draw.Line(GetTransform().Position(), TargetPoint, engine::Color::cCyan);
    draw.WireSphere(TargetPoint, 0.5f, engine::Color::cCyan);
    draw.WireSphere(TurnPredictionPoint, 0.5f, engine::Color::cYellow);
  } else {
    // The sphere shows the radius within which the player is noticed without a ray.
    draw.WireSphere(GetTransform().Position(), PursuitAIConfig.VisibilityAreaIgnoreObstacle, engine::Color::cGray);
  }
  const Vector3 top = GetTransform().TransformPoint(Vector3(0.0f, car->Bounds().Size().y + 0.3f, 0.0f));
  // While the car waits, the bar shows the last wish of a chase, since ForwardStep returns before
  // setting a new one.
  AIDebugView::SpeedBars(draw, top, car->CurrentSpeed(), mTargetSpeed);
}

}  // namespace Rovan
