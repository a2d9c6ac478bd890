#include "game/ui/BaseControls.h"

#include "game/ui/ButtonCustom.h"

namespace Rovan::UI {

void BaseControls::Init(CarControllerInput* userInput) { mUserInput.Reset(userInput); }

void BaseControls::Unwire(ButtonCustom* button) {
  if (!button) return;
  button->OnPointerEnterAction.RemoveAll(this);
  button->OnPointerExitAction.RemoveAll(this);
  button->OnPointerDownAction.RemoveAll(this);
  button->OnPointerUpAction.RemoveAll(this);
}

void BaseControls::WirePedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                              ButtonCustom* boost) {
  // The handlers hold a weak handle to the input rather than the scheme, so a
  // button released while its scheme is being destroyed reaches nothing stale.
  // Throttle and brake follow press and release: a finger that slides off
  // keeps them held until it lifts. Hand brake and boost follow the pointer
  // over them: sliding onto them engages, sliding off releases.
  if (acceleration) {
    Unwire(acceleration);
    acceleration->OnPointerDownAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetAcceleration(1.0f); }, this);
    acceleration->OnPointerUpAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetAcceleration(0.0f); }, this);
  }
  if (brakeReverse) {
    Unwire(brakeReverse);
    brakeReverse->OnPointerDownAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetBrakeReverse(1.0f); }, this);
    brakeReverse->OnPointerUpAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetBrakeReverse(0.0f); }, this);
  }
  if (handBrake) {
    Unwire(handBrake);
    handBrake->OnPointerEnterAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetHandBrake(true); }, this);
    handBrake->OnPointerExitAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetHandBrake(false); }, this);
  }
  if (boost) {
    Unwire(boost);
    boost->OnPointerEnterAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetBoost(true); }, this);
    boost->OnPointerExitAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetBoost(false); }, this);
  }
}

}  // namespace Rovan::UI
