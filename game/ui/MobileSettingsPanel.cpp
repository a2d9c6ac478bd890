/*
 * Connects two sliders, a button and three labels to the shared steering settings. The start call
 * fills the controls from the stored values and then subscribes to them; afterwards each handler
 * writes its setting and rewrites the labels. The panel keeps no copy of the values, so the labels
 * show what was stored after clamping, not the raw slider position.
 */
#include "game/ui/MobileSettingsPanel.h"

#include <cmath>

#include "engine/core/Format.h"
#include "game/ui/MobileControlSettings.h"

namespace Rovan::UI {

using Settings = MobileControlSettings;

float MobileSettingsPanel::DefaultDeadZone() const {
  const AccelerometerControls* tilt = Tilt.Get();
  return tilt ? tilt->DeadZone : 5.0f;
}

void MobileSettingsPanel::OnStart() {
  if (engine::ui::Slider* s = SensitivitySlider.Live()) {
    s->SetRange(static_cast<float>(Settings::cMinSensitivityPercent), static_cast<float>(Settings::cMaxSensitivityPercent));
    s->SetWholeNumbers(true);
    s->SetValueWithoutNotify(static_cast<float>(Settings::SteerSensitivityPercent()));
    s->OnValueChanged().Add(this, &MobileSettingsPanel::OnSensitivityChanged);
  }
  if (engine::ui::Slider* s = DeadZoneSlider.Live()) {
    s->SetRange(0.0f, static_cast<float>(Settings::cMaxDeadZoneDegrees));
    s->SetWholeNumbers(true);
    // Set without notifying and before the listener is added: a callback here would store the
    // scheme's default, and HasTiltDeadZone would turn true without a choice by the player.
    s->SetValueWithoutNotify(std::round(Settings::TiltDeadZone(DefaultDeadZone())));
    s->OnValueChanged().Add(this, &MobileSettingsPanel::OnDeadZoneChanged);
  }
  if (engine::ui::Button* b = CalibrateTiltBtn.Live()) b->OnClick().Add(this, &MobileSettingsPanel::OnCalibrateTilt);
  UpdateTexts();
}

void MobileSettingsPanel::OnDestroy() {
  if (engine::ui::Slider* s = SensitivitySlider.Get()) s->OnValueChanged().RemoveAll(this);
  if (engine::ui::Slider* s = DeadZoneSlider.Get()) s->OnValueChanged().RemoveAll(this);
  if (engine::ui::Button* b = CalibrateTiltBtn.Get()) b->OnClick().RemoveAll(this);
}

void MobileSettingsPanel::OnSensitivityChanged(float percent) {
  // lround has no defined result for NaN or infinity, so such a value leaves the setting
  // unchanged.
  if (!std::isfinite(percent)) return;
  Settings::SetSteerSensitivityPercent(static_cast<int>(std::lround(percent)));
  UpdateTexts();
}

void MobileSettingsPanel::OnDeadZoneChanged(float degrees) {
  if (!std::isfinite(degrees)) return;
  // From here on the stored value takes the place of the scheme's DeadZone, even when the two are
  // equal.
  Settings::SetTiltDeadZone(static_cast<int>(std::lround(degrees)));
  UpdateTexts();
}

void MobileSettingsPanel::OnCalibrateTilt() {
  Settings::CalibrateTilt();
  UpdateTexts();
}

void MobileSettingsPanel::UpdateTexts() {
  if (engine::ui::Label* l = SensitivityText.Live()) {
    l->SetText(engine::Format("Steering {0}%", Settings::SteerSensitivityPercent()));
  }
  if (engine::ui::Label* l = DeadZoneText.Live()) {
    l->SetText(engine::Format("Tilt dead zone {0}°", std::lround(Settings::TiltDeadZone(DefaultDeadZone()))));
  }
  if (engine::ui::Label* l = CalibrationText.Live()) {
    // Shown to a tenth of a degree: 12.34 becomes 123.4, rounds to 123 and gives 12.3.
    l->SetText(engine::Format("Tilt centre {0}°", std::round(Settings::TiltNeutral() * 10.0f) / 10.0f));
  }
}

}  // namespace Rovan::UI
