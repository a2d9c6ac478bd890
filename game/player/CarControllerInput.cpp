/*
 * Turns keys, named axes, the mouse and touches into driving values that a bound car polls, and
 * into one-shot commands. Binding puts this object in the car's driver slot unless an enabled AI
 * driver holds it, and unbinding clears the slot again. Each frame eases the steering towards its
 * target, then reads the camera look, then the keys. The look result is left in the inherited
 * mViewDelta and mManualCameraRotation. The commands look up their target on each call and do
 * nothing when it is absent, so they may be called with no car bound.
 */
#include "game/player/CarControllerInput.h"

#include <cmath>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/ai/PositioningAIControl.h"
#include "game/player/GameController.h"
#include "game/player/PlayerController.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

// Null both when nothing is bound and when the bound vehicle is not a CarController, so callers
// test the result.
CarController* CarControllerInput::Car() const { return dynamic_cast<CarController*>(Vehicle()); }

// The base call comes first because Car() depends on the bound vehicle. The result reports the
// binding only: it does not tell whether the input became the driver or an AI kept the car.
bool CarControllerInput::Initialize(VehicleController* vehicle) {
  PlayerLookInput::Initialize(vehicle);
  mIsFirstPlayer = true;
  mCarLighting.Reset(Car() ? Car()->GetComponent<Rovan::CarLighting>() : nullptr);
  // A car that follows a route with its own AI driver keeps that driver; a
  // driver that disabled itself (no route, no configuration) never drives, so
  // the player takes such a car.
  if (CarController* car = Car()) {
    const PositioningAIControl* ai = car->GetComponent<PositioningAIControl>();
    if (!ai || !ai->Enabled()) car->SetCarControl(this);
  }
  return IsInitialized();
}

// The driver slot is cleared only while it still holds this object, so an AI driver left in place
// by Initialize stays. This has to happen before the base call, while Car() can still find the
// vehicle.
void CarControllerInput::Uninitialize() {
  if (CarController* car = Car()) {
    if (car->CarControl() == this) car->SetCarControl(nullptr);
  }
  mCarLighting.Reset(nullptr);
  PlayerLookInput::Uninitialize();
}

void CarControllerInput::OnDestroy() { OnDestroyAction.Invoke(); }

void CarControllerInput::NextGear() {
  if (CarController* car = Car()) car->NextGear();
}
void CarControllerInput::PrevGear() {
  if (CarController* car = Car()) car->PrevGear();
}
void CarControllerInput::SwitchLights() {
  if (Rovan::CarLighting* lighting = mCarLighting.Live()) lighting->SwitchMainLights();
}
void CarControllerInput::SwitchLeftTurnSignal() {
  if (Rovan::CarLighting* lighting = mCarLighting.Live()) lighting->TurnsEnable(TurnsStates::Left);
}
void CarControllerInput::SwitchRightTurnSignal() {
  if (Rovan::CarLighting* lighting = mCarLighting.Live()) lighting->TurnsEnable(TurnsStates::Right);
}
void CarControllerInput::SwitchAlarm() {
  if (Rovan::CarLighting* lighting = mCarLighting.Live()) lighting->TurnsEnable(TurnsStates::Alarm);
}
void CarControllerInput::ConnectTrailer() {
  if (CarController* car = Car()) car->TryConnectDisconnectTrailer();
}
void CarControllerInput::ResetCar() {
  // Goes through Vehicle() rather than Car(), so vehicles that are not cars are reset too.
  if (VehicleController* v = Vehicle()) v->ResetVehicle();
}
void CarControllerInput::TryExitFromCar() {
  if (PlayerController* root = Owner().GetComponentInParent<PlayerController>(engine::Inactive::Include)) root->ExitFromCar();
}

bool CarControllerInput::OverUi(const engine::Vector2& position) const {
  engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
  if (!events) return false;
  // Every raycast-target graphic counts, labels and plain images included.
  static std::vector<engine::ui::Graphic*> hits;
  // The buffer is static and shared by all instances, so it still holds the previous query's hits.
  // Clearing keeps its capacity, which spares repeated allocations.
  hits.clear();
  events->RaycastAll(position, hits);
  return !hits.empty();
}

void CarControllerInput::OnUpdate() {
  const float dt = GetTime().Delta();
  // Limits the steering rate: at speed 10 and a 0.02 s frame the value moves by at most 0.2, so
  // going from 0 to 1 takes five frames. The target is the one left by the previous frame, as the
  // keys are read afterwards.
  mHorizontal = engine::math::MoveTowards(mHorizontal, mTargetHorizontal, dt * HorizontalChangeSpeed);
  ReadCameraLook();
  ReadKeys();
}

void CarControllerInput::ReadTouchLook() {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  const int count = input.TouchCount();
  // The rotating finger is chosen only when the number of touches changes. A finger that lands
  // while another already rotates the camera does not take over.
  if (count != mTouchCount) {
    if (count > mTouchCount && !mManualCameraRotation) {
      mRotateTouchId = -1;
      for (int i = 0; i < count; ++i) {
        mTouch = input.GetTouch(i);
        if (mTouch.phase == engine::TouchPhase::Began) {
          mRotateTouchId = mTouch.fingerId;
          if (!OverUi(mTouch.position)) mManualCameraRotation = true;
          break;
        }
      }
    } else if (count < mTouchCount && mManualCameraRotation) {
      // The count does not tell which finger lifted, so the choice starts afresh: the first
      // remaining touch off the UI rotates the camera. No Began phase is asked for, since these
      // fingers landed earlier.
      mManualCameraRotation = false;
      mRotateTouchId = -1;
      for (int i = 0; i < count; ++i) {
        mTouch = input.GetTouch(i);
        if (!OverUi(mTouch.position)) {
          mRotateTouchId = mTouch.fingerId;
          mManualCameraRotation = true;
          break;
        }
      }
    }
    mTouchCount = count;
  }
  // The finger id indexes the touch list: with ids handed out from 0 in
  // landing order this is the finger's own touch while no earlier finger has
  // lifted. The bound check keeps a stale id from reading past the list.
  if (mRotateTouchId < count) {
    // An id of -1 means no finger and passes the outer test, hence the second check.
    if (mRotateTouchId >= 0) mViewDelta = input.GetTouch(mRotateTouchId).deltaPosition;
  } else {
    mRotateTouchId = -1;
  }
}

void CarControllerInput::ReadCameraLook() {
  if (engine::Application::IsMobilePlatform()) {
    ReadTouchLook();
    return;
  }
  const engine::Input& input = engine::Input::Of(GetRuntime());
  // Without the button option this tests the previous frame's delta, as the new one is stored just
  // below. The threshold applies to the squared length: (0.3, 0) gives 0.09 and counts, (0.2, 0)
  // gives 0.04 and does not.
  mManualCameraRotation =
      RotateCameraWithMousePressed ? input.GetMouseButton(0) : engine::math::SqrMagnitude(mViewDelta) > 0.05f;
  mViewDelta = engine::Vector2(input.GetAxis(MouseX), input.GetAxis(MouseY));
}

void CarControllerInput::ReadDpad() {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  // Truncation makes partial deflection count as centre: 0.9 becomes 0, and only a full 1 or -1
  // registers.
  const int x = static_cast<int>(std::trunc(input.GetAxis(DpadX)));
  const int y = static_cast<int>(std::trunc(input.GetAxis(DpadY)));
  // An edge fires only when the pad leaves the centre on that axis.
  mDpadUpDown = y >= 1 && mPrevDpadY == 0;
  mDpadDownDown = y < 0 && mPrevDpadY == 0;
  mDpadRightDown = x >= 1 && mPrevDpadX == 0;
  mDpadLeftDown = x < 0 && mPrevDpadX == 0;
  mPrevDpadX = x;
  mPrevDpadY = y;
}

void CarControllerInput::ReadKeys() {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  using engine::KeyCode;
  if (GameController* game = GameController::Instance().Live()) {
    if (input.GetKeyDown(KeyCode::F2)) game->TryRestoreCar();
    if (input.GetKeyDown(KeyCode::F3)) game->RestartScene();
    if (input.GetKeyDown(KeyCode::N) && !GameController::SplitScreen()) game->SetNextCar();
    if (input.GetKeyDown(KeyCode::Equals)) game->ChangeTimeScale(0.1f);
    if (input.GetKeyDown(KeyCode::Minus)) game->ChangeTimeScale(-0.1f);
  }
  // Leaving here keeps the values stored by the on-screen setters from being overwritten by idle
  // axes. The game commands above still work meanwhile, while the car commands below are skipped.
  if (input.TouchCount() > 0 || input.GetMouseButton(0)) return;

  if (UseBindingsFromInputManager) {
    // Must run before the commands below, which use this frame's pad edges.
    ReadDpad();
    mTargetHorizontal = input.GetAxis(SteerAxis);
    mAcceleration = input.GetAxis(AccelerationAxis);
    mBrakeReverse = input.GetAxis(BrakeReverseAxis);
    mBoost = input.GetButton(BoostButton);
    mHandBrake = input.GetButton(HandBrakeButton);
    mPitch = input.GetAxis(PitchAxis);
    if (input.GetButtonDown(NextGearButton)) NextGear();
    if (input.GetButtonDown(PrevGearButton)) PrevGear();
    if (input.GetButtonDown(SwitchLightsButton)) SwitchLights();
    if (input.GetButtonDown(SwitchLeftTurnLightsButton) || mDpadLeftDown) SwitchLeftTurnSignal();
    if (input.GetButtonDown(SwitchRightTurnLightsButton) || mDpadRightDown) SwitchRightTurnSignal();
    if (input.GetButtonDown(SwitchAlarmButton) || mDpadDownDown) SwitchAlarm();
    if (input.GetButtonDown(ConnectTrailerButton) || mDpadUpDown) ConnectTrailer();
    if (input.GetButtonDown(ResetCarButton)) ResetCar();
    if (input.GetButtonDown(ChangeViewButton)) ChangeView();
    if (input.GetButtonDown(EnterExitButton)) TryExitFromCar();
    return;
  }
  mTargetHorizontal = input.GetAxis(HorizontalAxis);
  const float v = input.GetAxis(VerticalAxis);
  // One axis feeds both pedals: 0.4 gives acceleration 0.4 and brake 0, while -0.6 gives
  // acceleration 0 and brake 0.6.
  mAcceleration = engine::math::Clamp(v, 0.0f, 1.0f);
  mBrakeReverse = -engine::math::Clamp(v, -1.0f, 0.0f);
  mBoost = input.GetKey(BoostKey);
  mHandBrake = input.GetKey(HandBrakeKey);
  // The up key wins when both are held.
  mPitch = input.GetKey(PichUpKey) ? 1.0f : input.GetKey(PichDownKey) ? -1.0f : 0.0f;
  if (input.GetKeyDown(NextGearKey)) NextGear();
  if (input.GetKeyDown(PrevGearKey)) PrevGear();
  if (input.GetKeyDown(SwitchLightsKey)) SwitchLights();
  if (input.GetKeyDown(SwitchLeftTurnLightsKey)) SwitchLeftTurnSignal();
  if (input.GetKeyDown(SwitchRightTurnLightsKey)) SwitchRightTurnSignal();
  if (input.GetKeyDown(SwitchAlarmKey)) SwitchAlarm();
  if (input.GetKeyDown(ConnectTrailerKey)) ConnectTrailer();
  if (input.GetKeyDown(ResetCarKey)) ResetCar();
  if (input.GetKeyDown(ChangeViewKey)) ChangeView();
  if (input.GetKeyDown(EnterExitKey)) TryExitFromCar();
}

}  // namespace Rovan
