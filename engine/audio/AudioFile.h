#pragma once
/*
 * Reading audio files into clips, and the asset-database loaders for them.
 *
 * RegisterAudioAssets(db) adds the ".wav" and ".ogg" loaders; the audio
 * system calls it for its runtime's database, and code that loads scenes
 * before an audio system exists calls it itself. Files are decoded whole
 * into memory by libsndfile (the game's clips are short effects and loops).
 * A missing, unreadable or empty file logs one error naming the file and
 * the problem and loads nothing; whoever referenced it keeps a null clip.
 */
#include <filesystem>
#include <memory>

namespace engine {

class AssetDatabase;
class AudioClip;

void RegisterAudioAssets(AssetDatabase& assets);

/// Decodes a WAV/OGG (or any format libsndfile reads); null with an error line on failure.
std::unique_ptr<AudioClip> LoadAudioFile(const std::filesystem::path& file);

}  // namespace engine
