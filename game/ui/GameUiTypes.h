#pragma once
/*
 * Registers the UI-folder components under the names data files use
 * ("DisappearingText", "TargetFrameSwitch", "QualitySwitch",
 * "LookAtTransform"). Called once at start-up by the app and by tests that
 * load scene data.
 */
namespace Rovan::UI {
void RegisterGameUiTypes();
}
