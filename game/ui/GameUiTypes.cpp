/*
 * Ties the UI components, and two player components, to the string names that scene data uses,
 * then exposes the handlers that buttons and sliders in that data can target. It holds no state of
 * its own; one call fills the engine's registries.
 */
#include "game/ui/GameUiTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/MethodRegistry.h"
#include "game/player/CharacterInput.h"
#include "game/player/SimpleCharacterController.h"
#include "game/ui/AccelerometerControls.h"
#include "game/ui/BaseControls.h"
#include "game/ui/ButtonControls.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/CarStateUI.h"
#include "game/ui/DashboardInsideCar.h"
#include "game/ui/DisappearingText.h"
#include "game/ui/LookAtTransform.h"
#include "game/ui/MobileButtonsPanel.h"
#include "game/ui/MobileSettingsPanel.h"
#include "game/ui/MobileStickUI.h"
#include "game/ui/MobileUI.h"
#include "game/ui/QualitySwitch.h"
#include "game/ui/SteerWheelControls.h"
#include "game/ui/SteerWheelUI.h"
#include "game/ui/TargetFrameSwitch.h"

namespace Rovan::UI {

// Each string is independent of the C++ identifier: renaming a class leaves its data name alone,
// while changing the string orphans data that still uses the old one.
void RegisterGameUiTypes() {
  engine::TypeRegistry::Register<DisappearingText>("DisappearingText");
  engine::TypeRegistry::Register<TargetFrameSwitch>("TargetFrameSwitch");
  engine::TypeRegistry::Register<QualitySwitch>("QualitySwitch");
  engine::TypeRegistry::Register<LookAtTransform>("LookAtTransform");
  engine::TypeRegistry::Register<ButtonCustom>("ButtonCustom");
  engine::TypeRegistry::Register<BaseControls>("BaseControls");
  engine::TypeRegistry::Register<ButtonControls>("ButtonControls");
  engine::TypeRegistry::Register<SteerWheelControls>("SteerWheelControls");
  engine::TypeRegistry::Register<SteerWheelUI>("SteerWheelUI");
  engine::TypeRegistry::Register<AccelerometerControls>("AccelerometerControls");
  engine::TypeRegistry::Register<MobileUI>("MobileUI");
  // Field keys likewise come from Reflect, which exposes mCloseY as "CloseY".
  engine::TypeRegistry::Register<MobileButtonsPanel>("MobileButtonsPanel");
  engine::TypeRegistry::Register<MobileSettingsPanel>("MobileSettingsPanel");
  // CarStateUI::Reflect runs InitializePlayer::Reflect first, so inherited fields come along with
  // this entry.
  engine::TypeRegistry::Register<CarStateUI>("CarStateUI");
  engine::TypeRegistry::Register<DashboardInsideCar>("DashboardInsideCar");
  engine::TypeRegistry::Register<MobileStickUI>("MobileStickUI");
  // These two classes live in Rovan, outside the UI namespace, yet their data names carry no
  // namespace prefix.
  engine::TypeRegistry::Register<Rovan::CharacterInput>("CharacterInput");
  engine::TypeRegistry::Register<Rovan::SimpleCharacterController>("SimpleCharacterController");

  // Button targets for scene data.
  ENGINE_METHOD(TargetFrameSwitch, OnClick);
  ENGINE_METHOD(QualitySwitch, OnClick);
  ENGINE_METHOD(MobileUI, OnSelectNextControl);
  ENGINE_METHOD(MobileButtonsPanel, Open);
  ENGINE_METHOD(MobileButtonsPanel, Close);
  // Unlike the button targets, this handler and OnDeadZoneChanged take a float, the slider's new
  // value.
  ENGINE_METHOD(MobileSettingsPanel, OnSensitivityChanged);
  ENGINE_METHOD(MobileSettingsPanel, OnDeadZoneChanged);
  ENGINE_METHOD(MobileSettingsPanel, OnCalibrateTilt);
}

}  // namespace Rovan::UI
