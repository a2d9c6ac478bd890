#pragma once
/*
 * The steering settings in the mobile rig's drawer: a sensitivity slider, a
 * tilt dead-zone slider and a "calibrate tilt" button that makes the phone's
 * current attitude the neutral one, each with an optional label. Values go
 * straight to MobileControlSettings (persistent integers), so the tilt scheme
 * and the wheel pick them up on their next frame.
 *
 * Start call: the sliders get the ranges and stored values (without raising
 * their change listeners) and the labels are written; the dead-zone slider
 * shows the tilt scheme's own DeadZone while the player has stored none.
 * Every control is optional.
 *
 * Labels: "Steering {0}%", "Tilt dead zone {0}°", "Tilt centre {0}°".
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/ui/AccelerometerControls.h"

namespace Rovan::UI {

class MobileSettingsPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Slider> SensitivitySlider;
  engine::Ref<engine::ui::Label> SensitivityText;
  engine::Ref<engine::ui::Slider> DeadZoneSlider;
  engine::Ref<engine::ui::Label> DeadZoneText;
  engine::Ref<engine::ui::Button> CalibrateTiltBtn;
  engine::Ref<engine::ui::Label> CalibrationText;
  /// The tilt scheme whose DeadZone is shown while none is stored.
  engine::Ref<AccelerometerControls> Tilt;

  void OnSensitivityChanged(float percent);
  void OnDeadZoneChanged(float degrees);
  void OnCalibrateTilt();

  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    using T = MobileSettingsPanel;
    b.Field("SensitivitySlider", &T::SensitivitySlider);
    b.Field("SensitivityText", &T::SensitivityText);
    b.Field("DeadZoneSlider", &T::DeadZoneSlider);
    b.Field("DeadZoneText", &T::DeadZoneText);
    b.Field("CalibrateTiltBtn", &T::CalibrateTiltBtn);
    b.Field("CalibrationText", &T::CalibrationText);
    b.Field("Tilt", &T::Tilt);
  }

 private:
  float DefaultDeadZone() const;
  void UpdateTexts();
};

}  // namespace Rovan::UI
