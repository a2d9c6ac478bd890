/*
 * Turns touch movement around the wheel's centre into an angle, and that angle into a steering
 * value. A press records the starting direction; each update then either adds the sweep since the
 * last one or moves the angle towards rest. Image rotation and output are both computed afterwards
 * from the same angle.
 */
#include "game/ui/SteerWheelUI.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/LayoutRect.h"
#include "game/core/InputHelper.h"
#include "game/ui/MobileControlSettings.h"
#include "game/vehicle/CarController.h"

namespace Rovan::UI {

using engine::Vector2;

namespace {
constexpr float cDefaultMaxAngle = 180.0f;  // degrees
}

void SteerWheelUI::OnCreate() {
  // The limit is a divisor in the output and a clamp bound in both directions, so it has to be
  // finite and above zero.
  if (!std::isfinite(MaxSteerWheelAngle) || MaxSteerWheelAngle <= 0.0f) {
    engine::Log::Error("SteerWheelUI {0}: MaxSteerWheelAngle {1} must be a positive number of degrees; using {2}",
                       Owner().Name(), MaxSteerWheelAngle, cDefaultMaxAngle);
    MaxSteerWheelAngle = cDefaultMaxAngle;
  }
  if (!std::isfinite(SteerWheelToDefaultSpeed)) SteerWheelToDefaultSpeed = 360.0f;
  engine::ui::LayoutRect* rect = GetComponent<engine::ui::LayoutRect>();
  mRect.Reset(rect ? rect : &Owner().AddComponent<engine::ui::LayoutRect>());
}

// Null without an input, without a vehicle, or when the vehicle is not a CarController; OnUpdate
// then steers without drift or assist.
CarController* SteerWheelUI::Car() const {
  const CarControllerInput* input = UserInput();
  return input ? dynamic_cast<CarController*>(input->Vehicle()) : nullptr;
}

Vector2 SteerWheelUI::Centre() {
  engine::Vector3 corners[4];
  mRect->WorldCorners(corners);
  // The midpoint of a diagonal stays put while the rectangle rotates about its middle.
  return Vector2(corners[0] + corners[2]) * 0.5f;
}

void SteerWheelUI::OnPointerDown(const engine::ui::PointerEvent& e) {
  mWheelIsPressed = true;
  // Uses the same centre-minus-touch form as OnUpdate, so the first sweep starts at the press
  // point and the wheel does not jump to the finger.
  mPrevTouchPos = Centre() - e.position;
}

void SteerWheelUI::OnPointerUp(const engine::ui::PointerEvent&) { mWheelIsPressed = false; }

void SteerWheelUI::OnDisable() { mWheelIsPressed = false; }

void SteerWheelUI::OnUpdate() {
  // The sensitivity is cached and read again only when the settings revision changes.
  if (mSettingsRevision != MobileControlSettings::Revision()) {
    mSettingsRevision = MobileControlSettings::Revision();
    mSensitivity = MobileControlSettings::SteerSensitivity();
  }
  float drift = 0.0f;
  bool assist = false;
  if (const CarController* car = Car()) {
    drift = car->VelocityAngle() / 90.0f;
    assist = car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f;
  }
  const Vector2 centre = Centre();
  if (mWheelIsPressed) {
    const Vector2 v = centre - InputHelper::GetNearestTouchPosition(centre);
    const float sweep = engine::math::SignedAngle(mPrevTouchPos, v);
    // A finger on the exact centre has no direction: the angle holds.
    if (std::isfinite(sweep)) {
      // Sweep beyond the limit is dropped, not saved up, so reversing the finger turns the wheel
      // back at once.
      mCurrentSteerAngle =
          engine::math::Clamp(mCurrentSteerAngle + sweep, -MaxSteerWheelAngle, MaxSteerWheelAngle);
    }
    mPrevTouchPos = v;
  } else {
    // Rest where the output cancels the drift term: -k * angle / max + d = 0.
    const float rest = assist ? engine::math::Clamp(drift * MaxSteerWheelAngle / mSensitivity, -MaxSteerWheelAngle,
                                                    MaxSteerWheelAngle)
                              : 0.0f;
    // With drift 0.5, limit 180 and sensitivity 1, rest is 90; the output is then -90 / 180 + 0.5
    // = 0. At 360 degrees per second a 0.02 s frame moves the angle by at most 7.2 degrees.
    mCurrentSteerAngle =
        engine::math::MoveTowards(mCurrentSteerAngle, rest, SteerWheelToDefaultSpeed * GetTime().Delta());
  }
  mRect->SetRotation(mCurrentSteerAngle);
  const float h = -mSensitivity * mCurrentSteerAngle / MaxSteerWheelAngle;
  mHorizontalControl = engine::math::Clamp(assist ? h + drift : h, -1.0f, 1.0f);
}

}  // namespace Rovan::UI
