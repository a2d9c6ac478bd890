#pragma once
/*
 * The tilt scheme: steering by tilting the phone, with throttle and
 * brake/reverse (press and release) and hand brake and boost (pointer over)
 * buttons.
 *
 * Every frame, in tilt degrees (a = accelerometer x in g times 90, 0 without
 * an accelerometer), with the player's settings (MobileControlSettings:
 * neutral n, dead zone z, default the DeadZone field, sensitivity k, 1):
 *   a <- a - n
 *   s = 0 when |a| <= z, else 90 * clamp(k * (a - z * sign(a)) / MaxAngle, -1, 1)
 *   s += the car's VelocityAngle when bound, not in hand brake, moving
 *        forward (VehicleDirection >= 0) above 1 m/s: the tilt steers relative
 *        to the direction of travel, which counter-steers a slide
 *   HorizontalAxis <- lerp(HorizontalAxis, clamp(s, -90, 90) / 90, dt * AccelerometerLerpSpeed)
 *   the input's steering target <- HorizontalAxis.
 * With the defaults a phone tilted 30 degrees right steers 90 * 25/45 / 90 = 0.56.
 *
 * Enabling, disabling and regaining focus while shown ask the input layer to
 * switch the sensor on or off.
 */
#include "game/ui/BaseControls.h"
#include "game/ui/ButtonCustom.h"

namespace Rovan {
class CarController;
}

namespace Rovan::UI {

class AccelerometerControls : public BaseControls {
 public:
  float DeadZone = 5.0f;                  ///< degrees of tilt ignored around level
  float MaxAngle = 45.0f;                 ///< degrees beyond the dead zone for full lock
  float AccelerometerLerpSpeed = 500.0f;  ///< 1/s
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  /// The input's bound car, or null.
  CarController* Car() const;
  /// The smoothed steering value, -1 .. 1.
  float HorizontalAxis() const { return mHorizontalAxis; }

  void Init(CarControllerInput* userInput) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focused) override;
  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    BaseControls::Reflect(b);
    b.Field("DeadZone", &AccelerometerControls::DeadZone);
    b.Field("MaxAngle", &AccelerometerControls::MaxAngle);
    b.Field("AccelerometerLerpSpeed", &AccelerometerControls::AccelerometerLerpSpeed);
    b.Field("AccelerationBtn", &AccelerometerControls::AccelerationBtn);
    b.Field("BrakeReverseBtn", &AccelerometerControls::BrakeReverseBtn);
    b.Field("HandBrakeBtn", &AccelerometerControls::HandBrakeBtn);
    b.Field("BoostBtn", &AccelerometerControls::BoostBtn);
  }

 private:
  void RefreshSettings();

  float mHorizontalAxis = 0.0f;
  float mStoredDeadZone = -1.0f;  ///< degrees; negative while none is stored
  float mNeutral = 0.0f;          ///< degrees
  float mSensitivity = 1.0f;
  int mSettingsRevision = -1;
};

}  // namespace Rovan::UI
