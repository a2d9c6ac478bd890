#pragma once
/*
 * A sound as PCM in memory: interleaved float samples in [-1, 1], one or two
 * channels, any sample rate from 1 Hz to 192 kHz.
 *
 * Loaded from ".wav" / ".ogg" files through the asset database (AudioFile.h)
 * or built in code from samples (generated tones, tests). The audio system
 * uploads the data to its backend on first play and frees it when the clip is
 * destroyed. The data never changes after construction, so one upload serves
 * every source that plays the clip.
 *
 * Bad construction input does not fail: a channel count other than 1 or 2 is
 * mixed down to mono, a rate out of range becomes 44100 Hz, and non-finite
 * samples become 0; each case logs an error naming the clip.
 */
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct AudioClipData {
  std::vector<float> samples;  ///< Interleaved, frames * channels values in [-1, 1].
  int channels = 1;            ///< 1 (mono) or 2 (stereo, left first).
  int sampleRate = 44100;      ///< Frames per second.

  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  /// Duration (s).
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.0f; }
};

class AudioClip final : public Object {
 public:
  AudioClip();
  /// `interleaved` holds frames * channels samples.
  AudioClip(std::string name, std::vector<float> interleaved, int channels, int sampleRate);
  ~AudioClip() override;

  int Channels() const { return mData->channels; }
  /// Sample rate (Hz).
  int Frequency() const { return mData->sampleRate; }
  /// Samples per channel.
  size_t Frames() const { return mData->Frames(); }
  /// Duration (s).
  float Length() const { return mData->Length(); }
  std::span<const float> Samples() const { return mData->samples; }
  std::shared_ptr<const AudioClipData> Data() const { return mData; }

 private:
  friend class AudioSystem;
  std::shared_ptr<AudioClipData> mData;
  // The backend's buffer for this clip and the backend generation it belongs to.
  uint32_t mBuffer = 0;
  uint64_t mBufferEpoch = 0;
};

}  // namespace engine
