#include "game/player/FallOutGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {
namespace {

constexpr engine::Vector3 cUp(0.0f, 1.0f, 0.0f);
// Seconds between safe-point samples.
constexpr float cSampleInterval = 1.0f;
// cos 45 degrees: steeper than this the car is not standing safely.
constexpr float cUprightCos = 0.7071f;

}  // namespace

void FallOutGuard::OnStart() {
  if (!AutoKillHeight) return;
  float lowest = std::numeric_limits<float>::infinity();
  for (const engine::Collider* c : GetRuntime().FindObjectsOfType<engine::Collider>()) {
    if (c->IsTrigger() || c->AttachedRigidBody() || c->IsMover() || !c->InWorld()) continue;
    const float y = c->WorldBounds().Min().y;
    if (std::isfinite(y)) lowest = std::min(lowest, y);
  }
  if (!std::isfinite(lowest)) lowest = 0.0f;  // nothing to stand on: the origin's height
  KillHeight = lowest - KillDepth;
}

bool FallOutGuard::StandsSafely(const VehicleController& car) {
  if (engine::math::Dot(car.GetTransform().Up(), cUp) < cUprightCos) return false;
  int grounded = 0;
  for (const engine::Ref<Wheel>& ref : car.Wheels) {
    const Wheel* w = ref.Live();
    if (!w || w->IsDead()) continue;
    if (!w->IsGrounded()) return false;
    const engine::Collider* ground = w->GetHit().collider;
    if (ground && ground->AttachedRigidBody()) return false;  // on another car, a crate, a trailer
    ++grounded;
  }
  return grounded > 0;
}

void FallOutGuard::Follow(VehicleController& car) {
  mCar.Reset(&car);
  mLatest = mCandidate = Pose{};
  mSampleTimer = 0.0f;
  // Until it stands on the ground: the start position, else where it is now.
  const GameController* gc = GameController::Instance().Live();
  const engine::Transform* start = gc && !gc->StartPositions.empty() ? gc->StartPositions[0].Live() : nullptr;
  const engine::Transform& from = start ? *start : car.GetTransform();
  mSafe = Pose{true, from.Position(), from.EulerAngles().y};
}

void FallOutGuard::OnFixedStep() {
  const GameController* gc = GameController::Instance().Live();
  VehicleController* car = gc ? gc->PlayerCar1.Live() : nullptr;
  if (!car) return;
  if (car != mCar.Live()) Follow(*car);

  engine::Transform& t = car->GetTransform();
  const engine::Vector3 p = t.Position();
  if (StandsSafely(*car)) mLatest = Pose{true, p, t.EulerAngles().y};
  mSampleTimer += GetTime().FixedDelta();
  if (mSampleTimer >= cSampleInterval) {
    mSampleTimer = 0.0f;
    if (mCandidate.valid) mSafe = mCandidate;
    mCandidate = mLatest;
  }

  // A NaN height (a blown-up body) counts as fallen out too.
  if (p.y >= KillHeight) return;
  const Pose safe = mSafe.valid ? mSafe : mCandidate.valid ? mCandidate : mLatest;
  auto dm = [](float v) { return std::round(v * 10.0f) / 10.0f; };  // to the decimetre, for the log
  engine::Log::Info("{0} fell below the kill height ({1} m); reset at its last grounded safe point ({2}, {3}, {4})",
                    car->Owner().Name(), dm(KillHeight), dm(safe.position.x), dm(safe.position.y),
                    dm(safe.position.z));
  t.SetPositionAndRotation(safe.position, engine::math::AngleAxis(safe.yaw, cUp));
  car->ResetVehicle();
  ++mResets;
  // The samples taken on the way down belong to the fall, not to the ground.
  mLatest = mCandidate = Pose{};
  mSafe = safe;
  mSampleTimer = 0.0f;
}

}  // namespace Rovan
