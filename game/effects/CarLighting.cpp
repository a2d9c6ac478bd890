/*
 * Runs a car's lamps from three inputs: direct calls, the car's gear event and a look at its brake
 * every frame. OnStart sorts the lamps into groups and subscribes to the car. Each public
 * switching command goes through ForChain, which repeats it on this controller and its followers;
 * SetGroup then switches the lamps and raises the event. Turn signals take a second path:
 * TurnsEnableSelf replaces the running Blink sequence, and mActiveTurns tells both which lamps are
 * being blinked.
 */
#include "game/effects/CarLighting.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/ActionExtentions.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using LampList = std::vector<engine::Ref<LightObject>>;

namespace {
// Game time sums float frame times: a deadline counts as reached within 0.1 ms.
constexpr double cTimeEpsilon = 1e-4;
}  // namespace

// The visited controllers sit in a fixed array on the stack, so a command needs no heap memory
// here. The repeat check comes before the length check: a ring of exactly eight controllers ends
// quietly, while a ninth distinct one logs the error. By then fn has already run on the first
// eight.
template <class Fn>
void CarLighting::ForChain(Fn&& fn) {
  std::array<const CarLighting*, cMaxChain> visited{};
  CarLighting* lighting = this;
  for (int n = 0; lighting; ++n) {
    for (int i = 0; i < n; ++i)
      if (visited[static_cast<size_t>(i)] == lighting) return;  // the chain loops back
    if (n == cMaxChain) {
      engine::Log::Error("[CarLighting] {0}: AdditionalLighting chain longer than {1}, the rest is not switched",
                         Owner().Name(), cMaxChain);
      return;
    }
    visited[static_cast<size_t>(n)] = lighting;
    fn(*lighting);
    lighting = lighting->AdditionalLighting();
  }
}

CarController* CarLighting::Car() const { return mCar.Live(); }

// mGearHandle holds a single subscription, so the old car is left before the new one is joined.
// After that the old car can't turn the reversing lamps off any more, hence the switch here. Null
// only detaches. Brake lamps need no such step because OnUpdate polls the current car.
void CarLighting::SetCar(CarController* car) {
  if (CarController* old = mCar.Live()) {
    old->OnChangeGearAction.Remove(mGearHandle);
    SetActiveReverse(false);
  }
  mGearHandle = 0;
  mCar.Reset(car);
  if (car) mGearHandle = car->OnChangeGearAction.Add(this, &CarLighting::OnChangeGear);
}

void CarLighting::OnStart() {
  // Infinity would leave Blink waiting forever with the lamps lit, and NaN would make its wait
  // test false and toggle them every frame. Zero is accepted and also toggles every frame.
  if (!std::isfinite(TurnsSwitchHalfRepeatTime) || TurnsSwitchHalfRepeatTime < 0.0f) {
    engine::Log::Error("[CarLighting] {0}: TurnsSwitchHalfRepeatTime {1} is not a time, using 0.5 s", Owner().Name(),
                       TurnsSwitchHalfRepeatTime);
    TurnsSwitchHalfRepeatTime = 0.5f;
  }
  for (LightObject* lamp : GetComponentsInChildren<LightObject>()) {
    switch (lamp->CarLightType) {
      case CarLightType::Main: MainLights.emplace_back(lamp); break;
      case CarLightType::Brake: BrakeLights.emplace_back(lamp); break;
      case CarLightType::TurnLeft: LeftTurnLights.emplace_back(lamp); break;
      case CarLightType::TurnRight: RightTurnLights.emplace_back(lamp); break;
      case CarLightType::Reverse: ReverseLights.emplace_back(lamp); break;
    }
  }
  // The hazard group is built once: a blink start must not allocate.
  mAlarmTurns.clear();
  mAlarmTurns.insert(mAlarmTurns.end(), LeftTurnLights.begin(), LeftTurnLights.end());
  mAlarmTurns.insert(mAlarmTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
  SetCar(GetComponent<CarController>());
  for (LampList* list : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
    for (auto& lamp : *list)
      if (LightObject* l = lamp.Live()) l->TryInitSoftSwitch();
}

void CarLighting::OnUpdate() {
  if (CarController* car = mCar.Live()) {
    const bool brake = car->CurrentBrake() > 0.0f;
    // Acts on a change only, so lamps and listeners hear of a brake press once and not every
    // frame. If the car goes away while braking, the other branch runs once and turns the lamps
    // off.
    if (brake != mInBrake) {
      mInBrake = brake;
      SetActiveBrake(brake);
    }
  } else if (mInBrake) {
    mInBrake = false;
    SetActiveBrake(false);
  }
}

void CarLighting::OnDestroy() {
  // The car may outlive its lamps' controller (a trailer's lighting removed alone).
  if (CarController* car = mCar.Live()) car->OnChangeGearAction.Remove(mGearHandle);
  mGearHandle = 0;
}

void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

// The event is raised once per call on each controller, even when the group is empty or already in
// that state.
void CarLighting::SetGroup(LampList& group, CarLightType type, bool value) {
  for (auto& lamp : group)
    if (LightObject* l = lamp.Live()) l->Switch(value, false);
  ActionExtentions::SafeInvoke(OnSetActiveLight, type, value);
}

void CarLighting::SetActiveMainLights(bool value) {
  ForChain([value](CarLighting& c) { c.SetGroup(c.MainLights, CarLightType::Main, value); });
}
void CarLighting::SetActiveBrake(bool value) {
  ForChain([value](CarLighting& c) { c.SetGroup(c.BrakeLights, CarLightType::Brake, value); });
}
void CarLighting::SetActiveReverse(bool value) {
  ForChain([value](CarLighting& c) { c.SetGroup(c.ReverseLights, CarLightType::Reverse, value); });
}

void CarLighting::SwitchMainLights() {
  // Looks at this controller's own lamps alone: without them the followers are not switched
  // either. The toggle state changes here and not in SetActiveMainLights, so direct calls leave it
  // as it was.
  if (MainLights.empty()) return;
  mMainLightsIsOn = !mMainLightsIsOn;
  SetActiveMainLights(mMainLightsIsOn);
}

void CarLighting::SwithOffAllLights() {
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  TurnsEnable(TurnsStates::Off);
}

void CarLighting::TurnsEnable(TurnsStates state) {
  ForChain([state](CarLighting& c) { c.TurnsEnableSelf(state); });
}

void CarLighting::TurnsEnableSelf(TurnsStates state) {
  // The old sequence has to stop before its lamps go off, or it could light them again.
  // mActiveTurns still names the old group here, and is never null because it starts at the empty
  // mNoTurns.
  StopSequence(mTurnsRoutine);
  for (const auto& lamp : *mActiveTurns)
    if (LightObject* l = lamp.Live()) l->Switch(false, false);
  // A repeated command works as a toggle: Left while Left is blinking ends in Off, while Left
  // during Right changes sides. Each controller of the chain compares with its own state.
  if (mCurrentTurnsState == state) {
    if (state == TurnsStates::Right || state == TurnsStates::Alarm)
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
    else if (state == TurnsStates::Left)
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
    mCurrentTurnsState = TurnsStates::Off;
    mActiveTurns = &mNoTurns;
    return;
  }
  mCurrentTurnsState = state;
  mTurnsRoutine = StartSequence(Blink(state));
}

engine::Sequence CarLighting::Blink(TurnsStates state) {
  switch (state) {
    case TurnsStates::Left:
      mActiveTurns = &LeftTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
      break;
    case TurnsStates::Right:
      mActiveTurns = &RightTurnLights;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    case TurnsStates::Alarm:
      mActiveTurns = &mAlarmTurns;
      ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
      break;
    // Leaving a blinking state through Off also runs this sequence, over an empty list, until the
    // next command stops it.
    case TurnsStates::Off:
      mActiveTurns = &mNoTurns;
      break;
  }
  // Each half period ends on a fixed deadline of game time, so the frame
  // overshoot does not add up: at 50 frames/s a 0.5 s half is exactly 25
  // frames, where waiting 0.5 s afresh each time would take 26. A deadline
  // left behind by a long frame restarts from now. Every half lasts at least a frame.
  const double half = TurnsSwitchHalfRepeatTime;
  double deadline = GetTime().GameTime();
  for (bool on = true;; on = !on) {
    for (const auto& lamp : *mActiveTurns)
      if (LightObject* l = lamp.Live()) l->Switch(on, false);
    // With a 0.5 s half begun at 10.0 the deadline is 10.5. If a long frame then ends at 11.7, the
    // next deadline would be 11.0, already past, so 11.7 is taken and the lamps toggle again one
    // frame later.
    deadline = std::max(deadline + half, GetTime().GameTime());
    do {
      co_await engine::NextFrame();
    } while (GetTime().GameTime() < deadline - cTimeEpsilon);
  }
}

}  // namespace Rovan
