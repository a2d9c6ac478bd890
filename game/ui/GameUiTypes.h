#pragma once
/*
 * Registers the UI-folder components under the names data files use
 * ("DisappearingText", "TargetFrameSwitch", "QualitySwitch",
 * "LookAtTransform" and the mobile controls: "ButtonCustom", "BaseControls",
 * "ButtonControls", "SteerWheelControls", "SteerWheelUI",
 * "AccelerometerControls", "MobileUI", "MobileButtonsPanel",
 * "MobileSettingsPanel"). Called once at start-up by the app and by tests that
 * load scene data.
 */
namespace Rovan::UI {
void RegisterGameUiTypes();
}
