/*
 * Turns stored ray hits and route queries into pedal, steering and a sideways offset. OnStart
 * derives the ray origins from the car's bounds, in the car's own frame, so later steps only
 * transform them. ForwardRays leaves behind the nearest distance and the body it belongs to;
 * ForwardStep reads both on later steps to slow down and to pick the pace of moving aside. The two
 * ray groups run on separate timers, so a decision can rest on hits as old as their interval.
 */
#include "game/ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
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
// The largest finite float, so the first ray that hits is nearer and replaces it.
constexpr float cNoHit = 3.4028235e38f;

float SpeedOf(const engine::RigidBody& rb) { return math::Magnitude(rb.Velocity()); }
}  // namespace

void RaceAIControl::OnStart() {
  PositioningAIControl::OnStart();
  if (!StartSucceeded()) return;
  // Copies the settings; an asset of another type, or none, leaves the defaults.
  if (auto race = AIConfigAsset.As<RaceAIConfigAsset>()) RaceAIConfig = race->RaceAIConfig;
  else RaceAIConfig = Rovan::RaceAIConfig{};

  const engine::Bounds& bounds = Car()->Bounds();
  const float h = RaceAIConfig.HitPointHeight;
  const float sx = bounds.Size().x, sz = bounds.Size().z, cx = bounds.Center().x;
  // With a car 2 m wide and the default 0.7 m offset, the front origins lie at x = -1.7 and 1.7,
  // outside the body.
  MainHitPoints[0] = Vector3(-(sx * 0.5f + RaceAIConfig.OffsetForMainHitPoints), h, sz * 0.5f);
  MainHitPoints[1] = Vector3(sx * 0.5f + RaceAIConfig.OffsetForMainHitPoints, h, sz * 0.5f);
  MainHitPoints[2] = Vector3(cx, h, sz * 0.5f + 1.0f);
  AdditionalHitPoints[0] = Vector3(-(sx * 0.5f + RaceAIConfig.OffsetForAdditionalHitPoints), h, -sz * 0.5f);
  AdditionalHitPoints[1] = Vector3(sx * 0.5f + RaceAIConfig.OffsetForAdditionalHitPoints, h, -sz * 0.5f);
}

void RaceAIControl::OnFixedStep() {
  // Written on every step before the early return, so the brake is released while racing and held
  // once the route is done.
  SetHandBrake(Finished());
  if (Finished()) {
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    return;
  }
  PositioningAIControl::OnFixedStep();
  if (!Car() || !AIPath) return;
  const float dt = GetTime().FixedDelta();
  // No rays are cast while reversing, so the stored hits date from before the manoeuvre.
  if (Reverse) {
    ReversingStep(dt);
    return;
  }
  const float now = GetTime().TimeF();
  ForwardStep(dt);
  ForwardRays(now);
  SideRays(now);
}

void RaceAIControl::ForwardStep(float dt) {
  CarController& car = *Car();
  Rovan::AIPath& path = *AIPath.Live();
  const engine::Transform& t = GetTransform();
  const float v = car.CurrentSpeed();
  const float p = ProgressDistance();

  // Route points.
  mTargetPoint = path.GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
  // Looks further ahead the faster the car goes: an offset of 10 and a factor of 0.5 at 20 m/s
  // give 20 m.
  mTurnPredictionPoint = path.GetRoutePoint(p + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);

  // Speed: k falls from 1 straight ahead to 0 at LookAngleSppedFactor and
  // rises again beyond it (|1 - a / f|, not a clamp at 0).
  Vector3 turn = t.InverseTransformPoint(mTurnPredictionPoint.Position);
  // Flattened so that a slope is not taken for a turn.
  turn.y = 0.0f;
  const float look = math::Angle(cForward, turn);
  const float f = LookAngleSppedFactor();
  // With f = 40 degrees, a look angle of 10 gives 0.75, 40 gives 0 and 60 gives 0.5; a zero f
  // gives 1, full speed.
  const float k = std::min(1.0f, std::fabs(1.0f - (f != 0.0f ? look / f : 0.0f)));
  float target = math::Clamp(MinSpeed() + k * (SpeedLimit - MinSpeed()), MinSpeed(), MaxSpeed());
  const engine::RigidBody* ahead = AheadRB.Live();
  if (ahead) {
    const float u = SpeedOf(*ahead);
    const float kept = math::Lerp(u, target, RaceAIConfig.Aggressiveness);
    // 0 at 2 m or nearer, 1 from ObstacleHitDistance + 2 m on. Example with the defaults: own
    // target 20, car ahead at 10 m/s, so kept is 15; at 9.5 m near is 0.5 and the target becomes
    // 17.5. The min below keeps a faster car ahead from raising the target.
    const float near = math::Clamp01((DistanceToAheadCollider - 2.0f) / RaceAIConfig.ObstacleHitDistance);
    target = std::min(target, math::Lerp(kept, target, near));
  }
  // The clamp above can lift the target to MinSpeed; this cap still holds where the limit is lower
  // than that.
  mDesiredSpeed = std::min(SpeedLimit, target);
  SetVertical(PedalFor(mDesiredSpeed, v));

  // Lateral offset: the first matching rule sets the goal.
  const float left = mTargetPoint.OvertakeZoneLeft, right = mTargetPoint.OvertakeZoneRight;
  float c = mCurrentHorizontalOffset;
  float goal = c;
  const bool fl = MainHits[0].Hit(), fr = MainHits[1].Hit(), centre = MainHits[2].Hit();
  // Goals are signed, right positive. With both front rays blocked the car moves away from the
  // nearer hit.
  if (fl && fr) {
    if (OffsetToTargetPoint() != 0.0f) goal = MainHits[0].Distance < MainHits[1].Distance ? right : -left;
    else goal = engine::Random::Value() < 0.5f ? right : -left;
  } else if (fl) {
    goal = right;
  } else if (fr) {
    goal = -left;
  } else if (centre) {
    // Stays on the side it is already on; from the middle it goes left.
    goal = c > 0.0f ? right : -left;
  } else if ((!AdditionalHits[0].Hit() && c > 0.0f) || (!AdditionalHits[1].Hit() && c < 0.0f)) {
    // Returns to the route only if the side ray it would move across is free: the left one when
    // the car is on the right, and the reverse. Otherwise the goal stays at the current offset.
    goal = 0.0f;
  }
  // Moves aside faster the nearer the body is: at 3 m of 15 the rate is 0.8, times 3 m/s gives 2.4
  // m/s. Without a body ahead it drifts at 0.6 m/s.
  const float rate = ahead ? 1.0f - DistanceToAheadCollider / RaceAIConfig.ObstacleHitDistance : 0.2f;
  c = math::MoveTowards(c, goal, rate * dt * RaceAIConfig.ChangeHorizontalOffsetSpeed);
  // Clamped after the move because the zones change along the route; a narrowing zone pulls the
  // offset in at once.
  c = std::min(std::max(c, -left), right);
  mCurrentHorizontalOffset = c;
  // In the left-handed frame cross(direction, up) points left of the route.
  HorizontalOffset = math::Cross(math::Normalized(mTargetPoint.Direction), t.Up()) * -c;

  // Steering towards the offset target.
  Vector3 aim = t.InverseTransformPoint(mTargetPoint.Position + HorizontalOffset);
  aim.y = 0.0f;
  // A zero vector has no angle, so the car then steers straight.
  const float a = math::SqrMagnitude(aim) > 0.0f ? math::SignedAngle(cForward, aim, cUp) : 0.0f;
  SteerTowards(a, car);

  // Stuck detection: pedal asked, car not moving.
  StuckStep(v, dt, -Vertical(), car);
}


// Trigger colliders count as hits too. Misses are passed to the slot as well, since ForwardStep
// reads the slots between casts.
void RaceAIControl::Cast(AIRayHit& slot, const Vector3& origin, const Vector3& direction, float length) {
  engine::RaycastHit hit;
  const bool found = Physics()->Raycast(origin, direction, hit, length, AiDetectionMask(), engine::TriggerQuery::Hit);
  slot.Store(found, hit, origin, direction, length);
}

void RaceAIControl::ForwardRays(float now) {
  if (now - LastMainHitsTime < RaceAIConfig.MainHitDellayTime) return;
  // Cleared before casting, so a car that has left the rays no longer slows this one.
  AheadRB.Reset(nullptr);
  LastMainHitsTime = now;
  DistanceToAheadCollider = cNoHit;
  const engine::Transform& t = GetTransform();
  const float reach = RaceAIConfig.ObstacleHitDistance;
  for (int i = 0; i < 3; ++i) {
    const Vector3& local = MainHitPoints[static_cast<size_t>(i)];
    const Vector3 origin = t.TransformPoint(local);
    // The negated x turns each front ray inwards: an origin at -1.7 gives 1.36 sideways over 15
    // ahead, about 5 degrees.
    const Vector3 direction =
        t.TransformDirection(math::Normalized(Vector3(-local.x * RaceAIConfig.OffsetForMainHitDirections, 0.0f, reach)));
    AIRayHit& slot = MainHits[static_cast<size_t>(i)];
    Cast(slot, origin, direction, i == 2 ? reach * 0.5f : reach);
    if (slot.Hit() && slot.Distance < DistanceToAheadCollider) {
      DistanceToAheadCollider = slot.Distance;
      AheadRB = slot.RigidBody;
    }
  }
}

void RaceAIControl::SideRays(float now) {
  if (now - LastAdditionalHitsTime < RaceAIConfig.AdditionalHitDellayTime) return;
  LastAdditionalHitsTime = now;
  const engine::Transform& t = GetTransform();
  // The origins lie at the rear, so the car's length is added: for a 4 m car and 15 m reach the
  // ray runs from 2 m behind the centre to 15 m past the nose.
  const float length = RaceAIConfig.ObstacleHitDistance + Car()->Bounds().Size().z;
  for (int i = 0; i < 2; ++i)
    Cast(AdditionalHits[static_cast<size_t>(i)], t.TransformPoint(AdditionalHitPoints[static_cast<size_t>(i)]),
         t.Forward(), length);
}

void RaceAIControl::DrawDebug(engine::DebugDraw& draw) const {
  const CarController* car = Car();
  if (!car) return;
  for (const AIRayHit& ray : MainHits) draw.Line(ray.From, ray.To, ray.Hit() ? engine::Color::cRed : engine::Color::cGreen);
  for (const AIRayHit& ray : AdditionalHits)
    draw.Line(ray.From, ray.To, ray.Hit() ? engine::Color::cRed : engine::Color::cGreen);
  const Vector3 aim = AimPoint();
  draw.Line(GetTransform().Position(), aim, engine::Color::cCyan);
  draw.WireSphere(aim, 0.5f, engine::Color::cCyan);
  draw.Line(mTargetPoint.Position, aim, engine::Color::cMagenta);  // the lateral offset
  draw.WireSphere(mTargetPoint.Position, 0.5f, engine::Color::cBlue);
  draw.WireSphere(mTurnPredictionPoint.Position, 0.5f, engine::Color::cYellow);
  const Vector3 top = GetTransform().TransformPoint(Vector3(0.0f, car->Bounds().Size().y + 0.3f, 0.0f));
  AIDebugView::SpeedBars(draw, top, car->CurrentSpeed(), mDesiredSpeed);
}

}  // namespace Rovan
