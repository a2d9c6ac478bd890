#pragma once
/*
 * The draggable on-screen steering wheel, on the wheel's image. A finger
 * that presses it turns it by the angle it sweeps around the wheel's centre;
 * released, the wheel springs back. SteerWheelControls copies the output
 * into the driver input's steering target every frame.
 *
 * Each frame, with d = the car's VelocityAngle / 90 (0 unbound) and assist =
 * (bound, VehicleDirection >= 0, CurrentSpeed > 1 m/s):
 *   held:     the touch nearest the centre (the mouse off a phone), v = centre
 *             - touch; the angle grows by the counter-clockwise signed angle
 *             from last frame's v to this one, clamped to +-MaxSteerWheelAngle;
 *   released: the angle moves toward d * MaxSteerWheelAngle / k under assist
 *             (else 0) at SteerWheelToDefaultSpeed;
 *   the image turns by the angle (counter-clockwise positive) and
 *   HorizontalControl = clamp(-k * angle / MaxSteerWheelAngle (+ d under
 *   assist), -1, 1): clockwise steers right.
 * Disabled (its scheme hidden, or the panel), the wheel counts as released.
 * k is the player's steering sensitivity (MobileControlSettings, 1 unless the
 * player changed it), so a released wheel under assist still gives 0.
 *
 * Angles in degrees, speeds in degrees per second, positions in screen pixels.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/PointerEvents.h"
#include "game/player/CarControllerInput.h"

namespace Rovan {
class CarController;
}

namespace Rovan::UI {

class SteerWheelUI : public engine::Behaviour,
                     public engine::ui::PointerDownHandler,
                     public engine::ui::PointerUpHandler {
 public:
  /// After the driver input, before the schemes that read HorizontalControl.
  static constexpr int cExecutionOrder = 5;

  float MaxSteerWheelAngle = 180.0f;        ///< degrees either way
  float SteerWheelToDefaultSpeed = 360.0f;  ///< degrees per second

  /// Steering output, -1 (left) .. +1 (right).
  float HorizontalControl() const { return mHorizontalControl; }
  CarControllerInput* UserInput() const { return mUserInput.Live(); }
  /// The input's bound car, or null.
  CarController* Car() const;
  /// Current wheel angle, degrees, counter-clockwise positive.
  float CurrentSteerAngle() const { return mCurrentSteerAngle; }
  bool WheelIsPressed() const { return mWheelIsPressed; }

  void Init(CarControllerInput* userInput) { mUserInput.Reset(userInput); }

  void OnPointerDown(const engine::ui::PointerEvent& e) override;
  void OnPointerUp(const engine::ui::PointerEvent& e) override;
  void OnCreate() override;
  void OnUpdate() override;
  /// A hidden wheel lets go: no finger can lift on it any more, so a wheel
  /// shown again would otherwise read whatever touch is nearest its centre.
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("MaxSteerWheelAngle", &SteerWheelUI::MaxSteerWheelAngle);
    b.Field("SteerWheelToDefaultSpeed", &SteerWheelUI::SteerWheelToDefaultSpeed);
  }

 private:
  /// The wheel's centre in screen pixels (the middle of its rectangle).
  engine::Vector2 Centre();

  engine::Ref<CarControllerInput> mUserInput;
  engine::Ref<engine::ui::LayoutRect> mRect;  ///< Own rectangle, found or added in the creation call.
  float mHorizontalControl = 0.0f;
  float mCurrentSteerAngle = 0.0f;
  bool mWheelIsPressed = false;
  engine::Vector2 mPrevTouchPos{0.0f};
  float mSensitivity = 1.0f;
  int mSettingsRevision = -1;
};

}  // namespace Rovan::UI
