#pragma once
/*
 * Base of the on-screen control schemes (buttons, steering wheel, tilt) that
 * MobileUI holds and shows one at a time. MobileUI calls Init once, in its
 * creation call, with the rig's driver input; the scheme then writes the
 * input's driving values through its setters.
 *
 * The schemes update after the driver input (cExecutionOrder): while no
 * finger touches the screen the input reads its idle axes every frame and
 * sets the steering target, and the wheel and tilt schemes, which also steer
 * with no finger down, must write last to be heard.
 *
 * Subclasses override Init and call the base first.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/player/CarControllerInput.h"

namespace Rovan::UI {

class ButtonCustom;

class BaseControls : public engine::Behaviour {
 public:
  static constexpr int cExecutionOrder = 10;

  /// The rig's driver input set by Init; null before it or once the input is gone.
  CarControllerInput* UserInput() const { return mUserInput.Live(); }

  /// Stores the input (and, in subclasses, wires the scheme's buttons to it).
  virtual void Init(CarControllerInput* userInput);

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }

 protected:
  /// Hooks the throttle and brake (press and release) and the hand brake and
  /// boost (pointer over) buttons shared by every scheme; each may be missing.
  void WirePedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake, ButtonCustom* boost);
  /// Removes this scheme's subscriptions from a button.
  void Unwire(ButtonCustom* button);

  engine::Ref<CarControllerInput> mUserInput;
};

}  // namespace Rovan::UI
