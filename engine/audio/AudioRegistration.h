#pragma once
/*
 * Registers the audio component types under the names data files use
 * ("AudioSource", "AudioListener"). Called once at start-up by the app and
 * by tests that load scene files. Clip files are loaded through the asset
 * loaders of AudioFile.h.
 */
namespace engine {
void RegisterAudioTypes();
}
