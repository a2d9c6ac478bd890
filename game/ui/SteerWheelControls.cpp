/*
 * Passes the wheel's output to the driver input each frame, after Init has given both wheel and
 * pedals that input.
 */
#include "game/ui/SteerWheelControls.h"

namespace Rovan::UI {

void SteerWheelControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  WirePedals(AccelerationBtn.Live(), BrakeReverseBtn.Live(), HandBrakeBtn.Live(), BoostBtn.Live());
  if (Rovan::UI::SteerWheelUI* wheel = SteerWheelUI.Live()) wheel->Init(userInput);
}

void SteerWheelControls::OnUpdate() {
  CarControllerInput* input = UserInput();
  const Rovan::UI::SteerWheelUI* wheel = SteerWheelUI.Live();
  // Without a wheel the steering target is left untouched, not reset to 0.
  if (input && wheel) input->SetSteer(wheel->HorizontalControl());
}

}  // namespace Rovan::UI
