// CarController: the gearbox (ratio table, gear changes, motor torque to the
// drive wheels, automatic shifting). See CarController.h.
#include <cmath>

#include "engine/core/Log.h"
#include "game/core/ActionExtentions.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/CarMath.h"

namespace Rovan {

namespace math = engine::math;
using engine::Log;

// Must run before GearboxStep, which uses AllGearsRatio and DriveWheels as they stand. DriveWheels
// is a snapshot: a later change of a wheel's DriveWheel flag has no effect until this runs again.
void CarController::SetUpGearbox() {
  if (Gearbox.GearsRatio.empty()) {
    // The automatic engages first gear from neutral without asking N, so one gear must exist.
    Log::Error("[CarController] {0}: Gearbox.GearsRatio is empty, using one gear of ratio 1", Owner().Name());
    Gearbox.GearsRatio.push_back(1.0f);
  }
  if (!(Gearbox.MainRatio > 0.0f))
    Log::Error("[CarController] {0}: Gearbox.MainRatio is {1}, no torque reaches the wheels", Owner().Name(),
               Gearbox.MainRatio);
  CarMath::BuildAllGearsRatio(Gearbox, AllGearsRatio);
  DriveWheels.clear();
  for (const engine::Ref<Wheel>& ref : Wheels)
    if (const Wheel* w = ref.Live(); w && w->DriveWheel) DriveWheels.push_back(ref);
}

void CarController::SetCurrentGear(int gear) {
  if (gear == mCurrentGear) return;
  // AllGearsRatio is indexed by gear + 1 and holds reverse, neutral and N gears.
  const int top = static_cast<int>(AllGearsRatio.size()) - 2;
  if (gear < -1 || gear > top) {
    Log::Error("[CarController] {0}: gear {1} is out of range -1..{2}, staying in gear {3}", Owner().Name(), gear,
               top, mCurrentGear);
    return;
  }
  // Stored before the event, so handlers run with the new gear already in place.
  mCurrentGear = gear;
  ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
  const int top = static_cast<int>(Gearbox.GearsRatio.size());
  if (ChangeGearTimer > 0.0f || mCurrentGear >= top) return;
  SetCurrentGear(mCurrentGear + 1);
  ChangeGearTimer = Gearbox.ChangeUpGearTime;
  PlayBackfireWithProbability();
}

// From neutral this steps on into reverse; while a shift is still running the request is dropped,
// not queued.
void CarController::PrevGear() {
  if (ChangeGearTimer > 0.0f || mCurrentGear < 0) return;
  SetCurrentGear(mCurrentGear - 1);
  ChangeGearTimer = Gearbox.ChangeDownGearTime;
}

// Torque goes out before any shift is decided, so a timed shift made here cuts the drive from the
// next step on.
void CarController::GearboxStep(float dt) {
  if (math::Approximately(mCurrentAcceleration, 0.0f) || (!Gearbox.HasRGear && mCurrentGear < 0)) {
    for (const engine::Ref<Wheel>& ref : DriveWheels)
      if (Wheel* w = ref.Live()) w->SetMotorTorque(0.0f, false);
  } else {
    const float ratio = AllGearsRatio[static_cast<size_t>(mCurrentGear + 1)];
    const float torque =
        ChangeGearTimer > 0.0f ? 0.0f : mCurrentAcceleration * CurrentMotorTorque() * MaxMotorTorque * ratio;
    // At 3000 rpm and ratio 10 the matching wheel speed is 300 rpm and the margin 40, so torque
    // turns against a wheel beyond 340 rpm. Neutral gives 0, which avoids the division.
    const float gearWheelRpm = ratio != 0.0f ? mEngineRPM / ratio : 0.0f;
    const float margin = ratio != 0.0f ? std::fabs(400.0f / ratio) : 0.0f;
    for (const engine::Ref<Wheel>& ref : DriveWheels)
      if (Wheel* w = ref.Live()) w->SetMotorTorque(CarMath::OverSpeedTorque(torque, gearWheelRpm, margin, w->RPM()), false);
  }

  if (ChangeGearTimer > 0.0f) ChangeGearTimer -= dt;
  if (ChangeGearTimer > 0.0f || !Gearbox.AutomaticGearBox) return;

  bool slipping = false;
  bool grounded = false;
  float rpmSum = 0.0f;
  for (const engine::Ref<Wheel>& ref : DriveWheels) {
    if (const Wheel* w = ref.Live()) {
      slipping = slipping || w->ForwardSlipNormalized() > 0.9f;
      grounded = grounded || w->IsGrounded();
      rpmSum += w->RPM();
    }
  }
  const float direction = math::Sign(rpmSum);

  const int top = static_cast<int>(Gearbox.GearsRatio.size());
  // One slipping drive wheel blocks the up-shift, because spin raises the engine speed without the
  // road speed to match.
  if (grounded && !slipping && mEngineRPM > Engine.RPMToNextGear && mCurrentGear >= 0 && mCurrentGear < top) {
    NextGear();
  } else if (mCurrentGear >= 1 && (mCurrentGear > 1 || mEngineRPM + 10.0f <= Engine.MinRPM)) {
    // With the default shift speeds and ratios 8 and 12, 3900 rpm gives 5850 + 500 = 6350, below
    // 6500, so it shifts down; 4000 rpm gives exactly 6500 and stays. From first gear the lower
    // ratio is 0, leaving just the margin.
    const float lower = CarMath::DownShiftRPM(mEngineRPM, AllGearsRatio[static_cast<size_t>(mCurrentGear + 1)],
                                              AllGearsRatio[static_cast<size_t>(mCurrentGear)],
                                              Engine.RPMToPrevGearDiff);
    if (Engine.RPMToNextGear > lower) PrevGear();
  }

  // Direct engagements from neutral start no shift timer and try no backfire.
  const int g = mCurrentGear;
  // The gear is read after the shift above, so a drop to neutral can engage a gear in the same
  // step. The brake is tested first: with both pedals down, reverse wins.
  if (g == 0) {
    if (mCurrentBrake > 0.0f) {
      SetCurrentGear(-1);
      return;
    }
    if (mCurrentAcceleration > 0.0f) {
      SetCurrentGear(1);
      return;
    }
  }
  // Off the throttle, the car returns to neutral at a standstill, or when reverse is engaged while
  // the drive wheels roll forwards.
  if (math::Approximately(mCurrentAcceleration, 0.0f) &&
      (VehicleDirection() == 0 || (g < 0 && direction > 0.0f)))
    SetCurrentGear(0);
}

}  // namespace Rovan
