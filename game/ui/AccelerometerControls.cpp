/*
 * Turns the phone's tilt into a smoothed steering value and writes it to the driver input each
 * frame. OnCreate repairs unusable tuning values, Init stores the input and wires the pedal
 * buttons, and OnUpdate does the steering from cached player settings. The sensor is requested
 * while the scheme is enabled.
 */
#include "game/ui/AccelerometerControls.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/InputHelper.h"
#include "game/ui/MobileControlSettings.h"
#include "game/vehicle/CarController.h"

namespace Rovan::UI {

namespace {
// Fallbacks for OnCreate, equal to the initial values of the fields they replace.
constexpr float cDefaultDeadZone = 5.0f;     // degrees
constexpr float cDefaultMaxAngle = 45.0f;    // degrees
constexpr float cDefaultLerpSpeed = 500.0f;  // 1/s
}  // namespace

void AccelerometerControls::OnCreate() {
  // Finiteness is tested separately because NaN passes any "less than" check. Zero is a valid dead
  // zone.
  if (!std::isfinite(DeadZone) || DeadZone < 0.0f) {
    engine::Log::Error("AccelerometerControls {0}: DeadZone {1} must be zero or more degrees; using {2}", Owner().Name(),
                       DeadZone, cDefaultDeadZone);
    DeadZone = cDefaultDeadZone;
  }
  // Zero is refused here, since OnUpdate divides by MaxAngle.
  if (!std::isfinite(MaxAngle) || MaxAngle <= 0.0f) {
    engine::Log::Error("AccelerometerControls {0}: MaxAngle {1} must be a positive number of degrees; using {2}",
                       Owner().Name(), MaxAngle, cDefaultMaxAngle);
    MaxAngle = cDefaultMaxAngle;
  }
  if (!std::isfinite(AccelerometerLerpSpeed) || AccelerometerLerpSpeed < 0.0f) {
    engine::Log::Error("AccelerometerControls {0}: AccelerometerLerpSpeed {1} must be zero or more per second; using {2}",
                       Owner().Name(), AccelerometerLerpSpeed, cDefaultLerpSpeed);
    AccelerometerLerpSpeed = cDefaultLerpSpeed;
  }
}

CarController* AccelerometerControls::Car() const {
  const CarControllerInput* input = UserInput();
  // A bound vehicle that is not a car also gives null, and OnUpdate then steers by tilt alone.
  return input ? dynamic_cast<CarController*>(input->Vehicle()) : nullptr;
}

void AccelerometerControls::Init(CarControllerInput* userInput) {
  // The base call comes first: WirePedals copies the stored input into its handlers.
  BaseControls::Init(userInput);
  WirePedals(AccelerationBtn.Live(), BrakeReverseBtn.Live(), HandBrakeBtn.Live(), BoostBtn.Live());
}

void AccelerometerControls::OnEnable() { InputHelper::EnableAccelerometer(); }
void AccelerometerControls::OnDisable() { InputHelper::DisableAccelerometer(); }
void AccelerometerControls::OnApplicationFocus(bool focused) {
  if (focused) InputHelper::EnableAccelerometer();
}

void AccelerometerControls::RefreshSettings() {
  mSettingsRevision = MobileControlSettings::Revision();
  // The fallback of -1 marks "nothing stored", which OnUpdate tells apart from a stored zero.
  mStoredDeadZone = MobileControlSettings::TiltDeadZone(-1.0f);
  mNeutral = MobileControlSettings::TiltNeutral();
  mSensitivity = MobileControlSettings::SteerSensitivity();
}

void AccelerometerControls::OnUpdate() {
  // The settings are read again only when their revision moves, not every frame.
  if (mSettingsRevision != MobileControlSettings::Revision()) RefreshSettings();
  // The stored dead zone replaces the field only when the player chose one.
  const float deadZone = mStoredDeadZone >= 0.0f ? mStoredDeadZone : DeadZone;
  const float a = InputHelper::GetAccelerometerData().x * 90.0f - mNeutral;
  float s = 0.0f;
  if (std::fabs(a) > deadZone) {
    // Taking the dead zone off makes steering grow from zero at its edge: with the defaults, 6
    // degrees leaves 1 beyond it and s = 90 * 1/45 = 2.
    const float beyond = a - deadZone * engine::math::Sign(a);
    s = 90.0f * engine::math::Clamp(mSensitivity * beyond / MaxAngle, -1.0f, 1.0f);
  }
  if (const CarController* car = Car()) {
    if (!car->InHandBrake() && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f) s += car->VelocityAngle();
  }
  // The second clamp is needed because the velocity angle can push s past full lock.
  s = engine::math::Clamp(s, -90.0f, 90.0f);
  mHorizontalAxis = engine::math::Lerp(mHorizontalAxis, s / 90.0f, GetTime().Delta() * AccelerometerLerpSpeed);
  if (CarControllerInput* input = UserInput()) input->SetSteer(mHorizontalAxis);
}

}  // namespace Rovan::UI
