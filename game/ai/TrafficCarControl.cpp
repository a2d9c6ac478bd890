/*
 * Answers the car's control queries straight from the crowd agent's drive output, keeping no copy.
 * OnStart has to install it on the CarController first.
 */
#include "game/ai/TrafficCarControl.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {
constexpr float cStandingSpeed = 1.0f;  // m/s
}

void TrafficCarControl::OnStart() {
  mAgent = GetComponent<engine::crowd::TrafficCar>();
  CarController* car = GetComponent<CarController>();
  if (!car) {
    engine::Log::Error("[TrafficCarControl] {0}: no CarController on the object; disabled", Owner().Name());
    SetEnabled(false);
    return;
  }
  if (!mAgent) engine::Log::Error("[TrafficCarControl] {0}: no TrafficCar on the object; the car stays put", Owner().Name());
  mCar = car;
  car->SetCarControl(this);
}

// Takes the absolute speed, so rolling backwards counts as moving; a missing car counts as
// standing.
bool TrafficCarControl::Standing() const {
  const CarController* car = mCar.Live();
  return !car || std::fabs(car->CurrentSpeed()) < cStandingSpeed;
}

float TrafficCarControl::Acceleration() const {
  const auto* a = mAgent.Live();
  return a ? a->Drive().throttle : 0.0f;
}

float TrafficCarControl::BrakeReverse() const {
  const auto* a = mAgent.Live();
  return a && !Standing() ? a->Drive().brake : 0.0f;
}

float TrafficCarControl::Horizontal() const {
  const auto* a = mAgent.Live();
  return a ? a->Drive().steer : 0.0f;
}

bool TrafficCarControl::HandBrake() const {
  const auto* a = mAgent.Live();
  // Shares Standing() with BrakeReverse, so a brake request takes one path: 0.5 at 0.4 m/s sets
  // the hand brake with a zero pedal, at 5 m/s the pedal alone.
  return !a || (a->Drive().brake > 0.0f && Standing());
}

}  // namespace Rovan
