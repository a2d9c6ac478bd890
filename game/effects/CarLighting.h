#pragma once
/*
 * The lamp controller of a car: collects the LightObject lamps under its
 * object by CarLightType and switches them as groups. Head lights follow the
 * driver's toggle (CarControllerInput), brake lamps the car's CurrentBrake
 * every frame, reversing lamps the car's gear (OnChangeGearAction), and the
 * left, right or hazard turn signals blink as a frame-driven sequence.
 *
 * Every command is passed on along the AdditionalLighting chain (a towed
 * trailer's lamps); each controller of the chain is visited once, so a chain
 * that loops back is harmless. OnSetActiveLight reports each group change;
 * hazard lights are reported under TurnRight.
 */
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Sequence.h"
#include "game/damage/LightObject.h"

namespace Rovan {

class CarController;

enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::TurnsStates> {
  static constexpr std::string_view list[] = {"Off", "Left", "Right", "Alarm"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine

namespace Rovan {

class CarLighting : public engine::Behaviour {
 public:
  /// On time and off time of one blink (s); a value below 0 or NaN is replaced by 0.5 at start.
  float TurnsSwitchHalfRepeatTime = 0.5f;
  // Lamp groups, collected at start from the object and its active descendants.
  std::vector<engine::Ref<LightObject>> MainLights;
  std::vector<engine::Ref<LightObject>> LeftTurnLights;
  std::vector<engine::Ref<LightObject>> RightTurnLights;
  std::vector<engine::Ref<LightObject>> BrakeLights;
  std::vector<engine::Ref<LightObject>> ReverseLights;

  /// The car whose brake and gear drive the lamps.
  CarController* Car() const;
  /// Unsubscribes from the old car (its reversing lamps go off), subscribes to the new one.
  void SetCar(CarController* car);

  bool InBrake() const { return mInBrake; }
  bool MainLightsIsOn() const { return mMainLightsIsOn; }
  /// Lamps of the current blinking (empty while Off).
  const std::vector<engine::Ref<LightObject>>& ActiveTurns() const { return *mActiveTurns; }
  TurnsStates CurrentTurnsState() const { return mCurrentTurnsState; }

  /// Raised with the group and its new state when a group is switched.
  engine::Event<CarLightType, bool> OnSetActiveLight;

  /// Follower that receives every command of this controller.
  CarLighting* AdditionalLighting() const { return mAdditionalLighting.Live(); }
  void SetAdditionalLighting(CarLighting* lighting) { mAdditionalLighting.Reset(lighting); }

  /// Toggles the head lights; nothing without main lamps.
  void SwitchMainLights();
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  /// Starts the blinking of state, or stops it when state is already shown.
  void TurnsEnable(TurnsStates state);
  /// All groups off and blinking stopped; the head-light toggle keeps its state.
  void SwithOffAllLights();
  /// Gear handler: reversing lamps on exactly for gear < 0.
  void OnChangeGear(int gear);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime);
    b.Field("AdditionalLighting", &CarLighting::mAdditionalLighting);
  }

 private:
  /// Longest AdditionalLighting chain followed; longer chains are cut with an error.
  static constexpr int cMaxChain = 8;
  /// Calls fn on this controller and each follower, each once.
  template <class Fn>
  void ForChain(Fn&& fn);
  void SetGroup(std::vector<engine::Ref<LightObject>>& group, CarLightType type, bool value);
  void TurnsEnableSelf(TurnsStates state);
  engine::Sequence Blink(TurnsStates state);

  engine::Ref<CarController> mCar;
  engine::EventHandle mGearHandle = 0;
  bool mInBrake = false;
  bool mMainLightsIsOn = false;
  engine::SequenceHandle mTurnsRoutine;
  /// Points at one of the side lists, mAlarmTurns or mNoTurns: no list is built while blinking.
  const std::vector<engine::Ref<LightObject>>* mActiveTurns = &mNoTurns;
  std::vector<engine::Ref<LightObject>> mAlarmTurns;
  std::vector<engine::Ref<LightObject>> mNoTurns;
  TurnsStates mCurrentTurnsState = TurnsStates::Off;
  engine::Ref<CarLighting> mAdditionalLighting;
};

}  // namespace Rovan
