#pragma once
/*
 * Registers the effects-folder components under the names data files use
 * ("VehicleSFX", "CarSFX"), together with the audio components they drive
 * ("AudioSource", "AudioListener"). Called once at start-up by the app and by
 * tests that load scene data.
 */
namespace Rovan {
void RegisterGameEffectsTypes();
}
