#pragma once
/*
 * The steering-wheel scheme: a draggable wheel (SteerWheelUI) for steering,
 * with throttle and brake/reverse (press and release) and hand brake and
 * boost (pointer over) buttons. Every frame the wheel's HorizontalControl
 * becomes the driver input's steering target; Init also hands the input to
 * the wheel.
 */
#include "game/ui/BaseControls.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/SteerWheelUI.h"

namespace Rovan::UI {

class SteerWheelControls : public BaseControls {
 public:
  engine::Ref<Rovan::UI::SteerWheelUI> SteerWheelUI;
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;
  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    BaseControls::Reflect(b);
    b.Field("SteerWheelUI", &SteerWheelControls::SteerWheelUI);
    b.Field("AccelerationBtn", &SteerWheelControls::AccelerationBtn);
    b.Field("BrakeReverseBtn", &SteerWheelControls::BrakeReverseBtn);
    b.Field("HandBrakeBtn", &SteerWheelControls::HandBrakeBtn);
    b.Field("BoostBtn", &SteerWheelControls::BoostBtn);
  }
};

}  // namespace Rovan::UI
