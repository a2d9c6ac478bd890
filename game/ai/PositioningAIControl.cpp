/*
 * Tracks a car's place on its route as one distance and the route point found there. The start
 * step settles the route and the configuration, lets the base bind the car, takes the nearest
 * route sample as progress and only then clears overlaps, since that moves the car relative to
 * this progress. Each fixed step pushes the progress on until its point is no longer behind the
 * car, then takes the speed limit from that point. Derived drivers therefore run this step before
 * they read either value.
 */
#include "game/ai/PositioningAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using engine::Vector3;
namespace math = engine::math;

namespace {

/// The car's footprint on the ground: centre and the two half axes (x, z) in world space.
struct Footprint {
  engine::Vector2 centre, axisX, axisZ;
};

Footprint FootprintOf(const CarController& car) {
  const engine::Transform& t = car.GetTransform();
  const Vector3 c = t.TransformPoint(car.Bounds().Center());
  const Vector3 half = car.Bounds().Size() * 0.5f;
  const Vector3 x = t.Right() * half.x, z = t.Forward() * half.z;
  // The second component of each Vector2 holds world z. Height is dropped, so a car directly above
  // another counts as overlapping.
  return {{c.x, c.z}, {x.x, x.z}, {z.x, z.z}};
}

/// Separating-axis test of two oriented rectangles.
bool Overlap(const Footprint& a, const Footprint& b) {
  const engine::Vector2 d = b.centre - a.centre;
  const engine::Vector2 axes[] = {a.axisX, a.axisZ, b.axisX, b.axisZ};
  for (const engine::Vector2& axis : axes) {
    const float len = math::Magnitude(axis);
    // A box without width or depth has an axis of length 0, which cannot be normalized.
    if (len < 1e-6f) continue;
    const engine::Vector2 n = axis / len;
    const float ra = std::fabs(math::Dot(a.axisX, n)) + std::fabs(math::Dot(a.axisZ, n));
    const float rb = std::fabs(math::Dot(b.axisX, n)) + std::fabs(math::Dot(b.axisZ, n));
    // One axis with a gap proves the boxes apart. Two parallel cars 2 m wide have ra + rb = 2
    // across: centres 3 m apart are clear, 1.5 m apart need the other axes too. Exact contact
    // counts as overlap.
    if (std::fabs(math::Dot(d, n)) > ra + rb) return false;
  }
  return true;
}

}  // namespace

bool PositioningAIControl::Finished() const {
  const Rovan::AIPath* path = AIPath.Get();
  return path && !path->LoopedPath && mProgressDistance >= path->Length();
}

void PositioningAIControl::SetProgressDistance(float distance) {
  mProgressDistance = distance;
  // The distance is stored even when the route cannot answer; only the point then stays as it was.
  // SpeedLimit follows in the next fixed step.
  if (Rovan::AIPath* path = AIPath.Live(); path && path->CanAnswerQueries()) SetProgressPoint(path->GetRoutePoint(distance));
}

void PositioningAIControl::OnStart() {
  if (!AIPath) AIPath = Rovan::AIPath::FirstPath();
  Rovan::AIPath* path = AIPath.Live();
  if (path && !path->CanAnswerQueries()) {
    engine::Log::Error("{0}: route {1} has fewer than 2 waypoints", Owner().Name(), path->Owner().Name());
    path = nullptr;
  }
  if (!path) {
    engine::Log::Error("AIPath not found");
    FailStart();
    return;
  }
  // Checked before the base start step, which would accept a missing asset and go on with the
  // defaults.
  if (!AIConfigAsset && !path->AIConfigAsset) {
    engine::Log::Error("AIConfig not found");
    FailStart();
    return;
  }
  // Has to come before the base start step, which reads its configuration from this reference.
  if (!AIConfigAsset) AIConfigAsset = path->AIConfigAsset;
  BaseAIControl::OnStart();
  if (!StartSucceeded()) return;
  BaseAIConfig = AIConfigAsset ? &AIConfigAsset->AIConfig : nullptr;

  SetProgressPoint(path->GetRoutePoint(0.0f));
  mProgressDistance = FindStartProgress();
  SetProgressPoint(path->GetRoutePoint(mProgressDistance));
  SeparateFromOtherStarts();
}

float PositioningAIControl::FindStartProgress() {
  Rovan::AIPath* path = AIPath.Live();
  const float length = path->Length();
  const Vector3 car = GetTransform().Position();
  float best = 0.0f, bestSqr = math::cMaxFloat;
  // Samples 0, 0.5, 1 ... up to the first at or past the end; the earlier of equals wins.
  const int samples = std::isfinite(length) ? static_cast<int>(std::ceil(length / 0.5f)) : 0;
  // A length of 10.2 m gives 21 intervals, the last sample lying at 10.5 m; a length that is not
  // finite leaves only sample 0.
  for (int k = 0; k <= samples; ++k) {
    const float d = 0.5f * static_cast<float>(k);
    const float sqr = math::SqrMagnitude(path->GetRoutePoint(d).Position - car);
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = d;
    }
  }
  return best;
}

void PositioningAIControl::SeparateFromOtherStarts() {
  CarController* car = Car();
  Rovan::AIPath* path = AIPath.Live();
  if (!car || !path) return;
  const float spacing = car->Bounds().Size().z + 2.0f;
  const Vector3 start = GetTransform().Position();
  std::vector<PositioningAIControl*> others = GetRuntime().FindObjectsOfType<PositioningAIControl>();
  // Each move may land on a third car; a few tries settle any real grid.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const PositioningAIControl* blocker = nullptr;
    for (const PositioningAIControl* other : others) {
      const CarController* otherCar = other->Car();
      // Another driver has no car until its own start step has bound one, so only drivers that
      // started earlier can block. That is why the later one moves.
      if (other == this || !otherCar || otherCar == car || !other->Enabled()) continue;
      if (Overlap(FootprintOf(*car), FootprintOf(*otherCar))) {
        blocker = other;
        break;
      }
    }
    if (!blocker) return;
    // With a spacing of 6.5 m, an open route at progress 3 moves the car ahead to 9.5, as going
    // back would pass the start. A loop goes back even below 0.
    const bool back = path->LoopedPath || mProgressDistance >= spacing;
    mProgressDistance += back ? -spacing : spacing;
    const RoutePoint p = path->GetRoutePoint(mProgressDistance);
    engine::Transform& t = GetTransform();
    // The car keeps its own height; only x and z come from the route.
    t.SetPosition(Vector3(p.Position.x, t.Position().y, p.Position.z));
    Vector3 flat(p.Direction.x, 0.0f, p.Direction.z);
    if (math::SqrMagnitude(flat) > 1e-8f) t.SetRotation(math::LookRotation(math::Normalized(flat)));
    if (engine::RigidBody* rb = car->RB()) {
      // Without this the car would carry its motion from the old spot into the new one.
      rb->SetVelocity(Vector3(0.0f));
      rb->SetAngularVelocity(Vector3(0.0f));
    }
    SetProgressPoint(p);
    engine::Log::Info("{0} starts on the same spot as {1}; moved {2} m along its route", Owner().Name(),
                      blocker->Owner().Name(), math::Distance(start, t.Position()));
  }
}

void PositioningAIControl::OnFixedStep() {
  BaseAIControl::OnFixedStep();
  DropDestroyedTrigger();
  Rovan::AIPath* path = AIPath.Live();
  CarController* car = Car();
  if (!path || !car) return;
  const Vector3 position = GetTransform().Position();
  // At 30 m/s and a 0.02 s step this is 0.6 m; at 10 m/s the floor of 0.5 m applies.
  const float step = std::max(0.5f, car->CurrentSpeed() * GetTime().FixedDelta());
  // Terminates on its own (the end of an open route answers a zero
  // direction; a loop always has points ahead); the bound only guards
  // against a car far off a long route eating a whole step.
  const int bound = static_cast<int>(std::min(path->Length() / 0.5f + 4.0f, 100000.0f));
  // The dot product is negative while the point lies behind the car. On a straight with a unit
  // direction, 2 m behind and a step of 0.6 m, it goes -2, -1.4, -0.8, -0.2, 0.4: four advances.
  for (int k = 0; k < bound && math::Dot(mProgressPoint.Position - position, mProgressPoint.Direction) < 0.0f; ++k) {
    mProgressDistance += step;
    SetProgressPoint(path->GetRoutePoint(mProgressDistance));
  }
  SpeedLimit = mProgressPoint.SpeedLimit;
}

}  // namespace Rovan
