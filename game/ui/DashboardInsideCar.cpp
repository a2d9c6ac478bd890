/*
 * Turns a car's speed and engine speed into two needle angles. OnStart looks the car up once and
 * keeps it in mCar; OnUpdate reads it from there and writes local z rotations through SetNeedle,
 * which skips a needle that is not live.
 */
#include "game/ui/DashboardInsideCar.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/vehicle/CarController.h"

namespace Rovan::UI {

namespace {

void SetNeedle(const engine::Ref<engine::Transform>& needle, float degrees) {
  if (engine::Transform* t = needle.Live()) t->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, degrees));
}

}  // namespace

CarController* DashboardInsideCar::Car() const { return mCar.Live(); }

void DashboardInsideCar::OnStart() {
  engine::SceneObject* parent = Owner().Parent();
  CarController* car = parent ? parent->GetComponentInParent<CarController>() : nullptr;
  mCar.Reset(car);
  if (!car) {
    engine::Log::Error("Car in parent not found");
    GetRuntime().Destroy(Owner());
  }
}

void DashboardInsideCar::OnUpdate() {
  // A broken gauge stops here, but OnDisable does not check Health, so disabling it still moves
  // its needles to the minimum.
  if (Health <= 0.0f) return;
  const CarController* car = mCar.Live();
  if (!car) return;
  using engine::math::InverseLerp;
  using engine::math::Lerp;
  // With the default angles, a speed of 140 against a MaxSpeed of 280 gives 0.5, so 30 + 0.5 * 210
  // = 135 degrees.
  SetNeedle(SpeedArrow, Lerp(MinSpeedAngle, MaxSpeedAngle, InverseLerp(0.0f, MaxSpeed, car->CurrentSpeed())));
  SetNeedle(RPMArrow, Lerp(MinRPMAngle, MaxRPMAngle, InverseLerp(0.0f, car->MaxRPM(), car->EngineRPM())));
}

void DashboardInsideCar::OnDisable() {
  SetNeedle(SpeedArrow, MinSpeedAngle);
  SetNeedle(RPMArrow, MinRPMAngle);
}

}  // namespace Rovan::UI
