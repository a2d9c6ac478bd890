#pragma once
/*
 * The player's driver: reads keys, named axes, the mouse and touches every
 * frame and hands the result to the bound car as its ICarControl, read in the
 * car's fixed step. On-screen controls set the same values through the
 * Set* setters. One-shot commands (gears, reset, camera view, leaving the
 * car) go to the car, the camera (OnChangeViewAction) and the game controller
 * (restore F2, restart F3, next car N, time scale = and -).
 *
 * Two reading modes: fixed keys (the *Key fields with the "Horizontal" and
 * "Vertical" axes) or named axes and buttons from assets/input.json
 * (UseBindingsFromInputManager). While a finger is on the screen or the
 * primary mouse button is held, the driving values keep their last reading.
 * A car that carries a route-following AI driver (PositioningAIControl or a
 * subclass) keeps it: binding the rig to such a car does not make the input
 * its driver.
 *
 * The light, turn-signal and hazard commands go to the car's CarLighting
 * (found when binding; a car without one ignores them); the trailer command
 * asks the car to connect or drop a trailer, which does nothing where no
 * trailer is in reach.
 *
 * Ranges: Horizontal -1 (left) .. 1, Acceleration and BrakeReverse 0..1,
 * Pitch -1..1. HorizontalChangeSpeed in 1/s.
 */
#include <string>

#include "engine/core/Event.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "game/effects/CarLighting.h"
#include "game/player/PlayerLookInput.h"
#include "game/vehicle/ICarControl.h"

namespace Rovan {

class CarController;

class CarControllerInput : public PlayerLookInput, public ICarControl {
 public:
  float HorizontalChangeSpeed = 10.0f;
  bool RotateCameraWithMousePressed = false;
  bool UseBindingsFromInputManager = false;
  std::string HorizontalAxis = "Horizontal";
  std::string VerticalAxis = "Vertical";
  engine::KeyCode PichUpKey = engine::KeyCode::Keypad8;
  engine::KeyCode PichDownKey = engine::KeyCode::Keypad2;
  engine::KeyCode NextGearKey = engine::KeyCode::LeftShift;
  engine::KeyCode PrevGearKey = engine::KeyCode::RightShift;
  engine::KeyCode SwitchLightsKey = engine::KeyCode::L;
  engine::KeyCode SwitchLeftTurnLightsKey = engine::KeyCode::Q;
  engine::KeyCode SwitchRightTurnLightsKey = engine::KeyCode::E;
  engine::KeyCode SwitchAlarmKey = engine::KeyCode::X;
  engine::KeyCode ConnectTrailerKey = engine::KeyCode::T;
  engine::KeyCode ResetCarKey = engine::KeyCode::R;
  engine::KeyCode ChangeViewKey = engine::KeyCode::C;
  engine::KeyCode HandBrakeKey = engine::KeyCode::Space;
  engine::KeyCode BoostKey = engine::KeyCode::LeftAlt;
  engine::KeyCode EnterExitKey = engine::KeyCode::F;
  std::string SteerAxis = "Steer";
  std::string AccelerationAxis = "Acceleration";
  std::string BrakeReverseAxis = "BrakeReverse";
  std::string PitchAxis = "Pitch";
  std::string NextGearButton = "NextGear";
  std::string PrevGearButton = "PrevGear";
  std::string SwitchLightsButton = "SwitchLights";
  std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
  std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
  std::string SwitchAlarmButton = "SwitchAlarm";
  std::string ConnectTrailerButton = "ConnectTrailer";
  std::string ResetCarButton = "ResetCar";
  std::string ChangeViewButton = "ChangeView";
  std::string HandBrakeButton = "HandBrake";
  std::string BoostButton = "Boost";
  std::string EnterExitButton = "EnterExit";
  std::string DpadX = "DpadX";
  std::string DpadY = "DpadY";
  std::string MouseX = "Mouse X";
  std::string MouseY = "Mouse Y";

  engine::Event<> OnDestroyAction;

  // ICarControl
  float Acceleration() const override { return mAcceleration; }
  float BrakeReverse() const override { return mBrakeReverse; }
  float Horizontal() const override { return mHorizontal; }
  float Pitch() const override { return mPitch; }
  bool HandBrake() const override { return mHandBrake; }
  bool Boost() const override { return mBoost; }

  float TargetHorizontal() const { return mTargetHorizontal; }
  bool IsFirstPlayer() const { return mIsFirstPlayer; }
  /// The bound car's lighting, found when the rig binds (null without one).
  Rovan::CarLighting* CarLighting() const { return mCarLighting.Live(); }
  int RotateTouchId() const { return mRotateTouchId; }
  /// Direction-pad edges of this frame's reading (named-axis mode).
  bool DpadUpDown() const { return mDpadUpDown; }
  bool DpadDownDown() const { return mDpadDownDown; }
  bool DpadLeftDown() const { return mDpadLeftDown; }
  bool DpadRightDown() const { return mDpadRightDown; }

  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // On-screen controls: each stores one value.
  void SetAcceleration(float v) { mAcceleration = v; }
  void SetBrakeReverse(float v) { mBrakeReverse = v; }
  void SetSteer(float v) { mTargetHorizontal = v; }
  void SetPitch(float v) { mPitch = v; }
  void SetHandBrake(bool v) { mHandBrake = v; }
  void SetBoost(bool v) { mBoost = v; }

  // Commands.
  void NextGear();
  void PrevGear();
  /// Head-light toggle and turn signals of the bound car's CarLighting; nothing without one.
  void SwitchLights();
  void SwitchLeftTurnSignal();
  void SwitchRightTurnSignal();
  void SwitchAlarm();
  void ConnectTrailer();
  void ResetCar();
  void TryExitFromCar();

  /// Gamepad numbers chosen in the menu for players 1 and 2 (0: none). Stored
  /// for the whole run; the reading of this component does not consult them.
  static inline int GamepadP1no = 0;
  static inline int GamepadP2no = 0;

  template <class B>
  static void Reflect(B& b);

 private:
  CarController* Car() const;
  void ReadCameraLook();
  void ReadTouchLook();
  void ReadKeys();
  void ReadDpad();
  bool OverUi(const engine::Vector2& position) const;

  float mHorizontal = 0.0f;
  float mAcceleration = 0.0f;
  float mBrakeReverse = 0.0f;
  float mPitch = 0.0f;
  bool mHandBrake = false;
  bool mBoost = false;
  float mTargetHorizontal = 0.0f;
  int mTouchCount = 0;
  engine::Touch mTouch;
  int mRotateTouchId = 0;
  bool mIsFirstPlayer = false;
  engine::Ref<Rovan::CarLighting> mCarLighting;
  int mPrevDpadX = 0, mPrevDpadY = 0;
  bool mDpadUpDown = false, mDpadDownDown = false, mDpadLeftDown = false, mDpadRightDown = false;
};

template <class B>
void CarControllerInput::Reflect(B& b) {
  PlayerLookInput::Reflect(b);
  using T = CarControllerInput;
  b.Field("HorizontalChangeSpeed", &T::HorizontalChangeSpeed);
  b.Field("RotateCameraWithMousePressed", &T::RotateCameraWithMousePressed);
  b.Field("UseBindingsFromInputManager", &T::UseBindingsFromInputManager);
  b.Field("HorizontalAxis", &T::HorizontalAxis);
  b.Field("VerticalAxis", &T::VerticalAxis);
  b.Field("PichUpKey", &T::PichUpKey);
  b.Field("PichDownKey", &T::PichDownKey);
  b.Field("NextGearKey", &T::NextGearKey);
  b.Field("PrevGearKey", &T::PrevGearKey);
  b.Field("SwitchLightsKey", &T::SwitchLightsKey);
  b.Field("SwitchLeftTurnLightsKey", &T::SwitchLeftTurnLightsKey);
  b.Field("SwitchRightTurnLightsKey", &T::SwitchRightTurnLightsKey);
  b.Field("SwitchAlarmKey", &T::SwitchAlarmKey);
  b.Field("ConnectTrailerKey", &T::ConnectTrailerKey);
  b.Field("ResetCarKey", &T::ResetCarKey);
  b.Field("ChangeViewKey", &T::ChangeViewKey);
  b.Field("HandBrakeKey", &T::HandBrakeKey);
  b.Field("BoostKey", &T::BoostKey);
  b.Field("EnterExitKey", &T::EnterExitKey);
  b.Field("SteerAxis", &T::SteerAxis);
  b.Field("AccelerationAxis", &T::AccelerationAxis);
  b.Field("BrakeReverseAxis", &T::BrakeReverseAxis);
  b.Field("PitchAxis", &T::PitchAxis);
  b.Field("NextGearButton", &T::NextGearButton);
  b.Field("PrevGearButton", &T::PrevGearButton);
  b.Field("SwitchLightsButton", &T::SwitchLightsButton);
  b.Field("SwitchLeftTurnLightsButton", &T::SwitchLeftTurnLightsButton);
  b.Field("SwitchRightTurnLightsButton", &T::SwitchRightTurnLightsButton);
  b.Field("SwitchAlarmButton", &T::SwitchAlarmButton);
  b.Field("ConnectTrailerButton", &T::ConnectTrailerButton);
  b.Field("ResetCarButton", &T::ResetCarButton);
  b.Field("ChangeViewButton", &T::ChangeViewButton);
  b.Field("HandBrakeButton", &T::HandBrakeButton);
  b.Field("BoostButton", &T::BoostButton);
  b.Field("EnterExitButton", &T::EnterExitButton);
  b.Field("DpadX", &T::DpadX);
  b.Field("DpadY", &T::DpadY);
  b.Field("MouseX", &T::MouseX);
  b.Field("MouseY", &T::MouseY);
}

}  // namespace Rovan
