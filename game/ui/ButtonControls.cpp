/*
 * Wires the pedals through the base, then hooks both steer buttons with one lambda that differs
 * only in its target. The base Init must run first, because the handlers copy the stored input.
 */
#include "game/ui/ButtonControls.h"

namespace Rovan::UI {

void ButtonControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  WirePedals(AccelerationBtn.Live(), BrakeReverseBtn.Live(), HandBrakeBtn.Live(), BoostBtn.Live());
  auto steer = [this](ButtonCustom* button, float target) {
    if (!button) return;
    // Clears earlier subscriptions, so repeating Init does not double the handlers.
    Unwire(button);
    button->OnPointerEnterAction.Add([in = mUserInput, target] { if (auto* i = in.Live()) i->SetSteer(target); }, this);
    button->OnPointerExitAction.Add([in = mUserInput] { if (auto* i = in.Live()) i->SetSteer(0.0f); }, this);
  };
  steer(LeftSteerBtn.Live(), -1.0f);
  steer(RightSteerBtn.Live(), 1.0f);
}

}  // namespace Rovan::UI
