#pragma once
/*
 * The all-buttons scheme: throttle and brake/reverse react to press and
 * release; steer left and right, hand brake and boost react to a pointer
 * over them, so a thumb that slides from one steer arrow onto the other
 * steers left, then straight, then right without lifting.
 *
 * Steer left/right set the input's steering target to -1 / +1 on enter and
 * 0 on exit. Every button is optional.
 */
#include "game/ui/BaseControls.h"
#include "game/ui/ButtonCustom.h"

namespace Rovan::UI {

class ButtonControls : public BaseControls {
 public:
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> LeftSteerBtn;
  engine::Ref<ButtonCustom> RightSteerBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;

  template <class B>
  static void Reflect(B& b) {
    BaseControls::Reflect(b);
    b.Field("AccelerationBtn", &ButtonControls::AccelerationBtn);
    b.Field("BrakeReverseBtn", &ButtonControls::BrakeReverseBtn);
    b.Field("LeftSteerBtn", &ButtonControls::LeftSteerBtn);
    b.Field("RightSteerBtn", &ButtonControls::RightSteerBtn);
    b.Field("HandBrakeBtn", &ButtonControls::HandBrakeBtn);
    b.Field("BoostBtn", &ButtonControls::BoostBtn);
  }
};

}  // namespace Rovan::UI
