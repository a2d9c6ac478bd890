/*
 * Decodes a whole sound file through libsndfile into interleaved floats and wraps them in a clip;
 * the asset database reaches this through one loader shared by both extensions. The header's frame
 * count is checked before the sample buffer is sized from it. Once the file is open, every failure
 * leaves the result null and still passes through the single close at the end.
 */
#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Longest clip decoded into memory: 10 minutes at 48 kHz stereo is ~230 MB of
// floats, far beyond any effect; a larger header is treated as corrupt.
constexpr sf_count_t cMaxFrames = sf_count_t(48000) * 600;
}  // namespace

std::unique_ptr<AudioClip> LoadAudioFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!sf) {
    // A failed open gives no handle, so the reason is asked for with a null one.
    Log::Error("{0}: cannot read audio file: {1}", file.string(), sf_strerror(nullptr));
    return nullptr;
  }
  std::unique_ptr<AudioClip> clip;
  if (info.frames <= 0 || info.channels <= 0) {
    Log::Error("{0}: audio file has no samples", file.string());
  } else if (info.frames > cMaxFrames) {
    Log::Error("{0}: audio file claims {1} frames, more than the {2} a clip may hold", file.string(),
               static_cast<long long>(info.frames), static_cast<long long>(cMaxFrames));
  } else {
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(sf, samples.data(), info.frames);
    if (read <= 0) {
      Log::Error("{0}: audio data cannot be decoded: {1}", file.string(), sf_strerror(sf));
    } else {
      if (read < info.frames)
        Log::Error("{0}: audio data ends after {1} of {2} frames; keeping what was read", file.string(),
                   static_cast<long long>(read), static_cast<long long>(info.frames));
      // Trims the unread tail so the clip does not end in false silence: 3000 of 4800 stereo
      // frames read leaves 6000 of 9600 floats.
      samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
      clip = std::make_unique<AudioClip>(file.stem().string(), std::move(samples), info.channels, info.samplerate);
    }
  }
  sf_close(sf);
  return clip;
}

void RegisterAudioAssets(AssetDatabase& assets) {
  auto loader = [](const std::filesystem::path& file, std::string_view) -> std::unique_ptr<Object> {
    return LoadAudioFile(file);
  };
  assets.RegisterLoader(".wav", loader);
  assets.RegisterLoader(".ogg", loader);
}

}  // namespace engine
