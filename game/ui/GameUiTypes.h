#pragma once
/*
 * Registers the UI-folder components under the names data files use
 * ("DisappearingText", "TargetFrameSwitch", "QualitySwitch",
 * "LookAtTransform", "CarStateUI", "DashboardInsideCar" and the mobile
 * controls: "ButtonCustom", "BaseControls", "ButtonControls",
 * "SteerWheelControls", "SteerWheelUI", "AccelerometerControls", "MobileUI",
 * "MobileButtonsPanel", "MobileSettingsPanel"). Called once at start-up by the
 * app and by tests that load scene data (every test that loads a car
 * template: the cars carry a DashboardInsideCar).
 */
namespace Rovan::UI {
void RegisterGameUiTypes();
}
