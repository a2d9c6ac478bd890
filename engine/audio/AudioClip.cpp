/*
 * Turns raw interleaved samples into clip data that backends can take: mono or stereo, whole
 * frames, a sample rate in range and finite values within -1..1. Bad input is logged and repaired,
 * not rejected.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int cMaxSampleRate = 192000;
constexpr int cFallbackSampleRate = 44100;
}  // namespace

// Allocates empty data so that mData is not null even for a clip without samples.
AudioClip::AudioClip() : mData(std::make_shared<AudioClipData>()) {}

AudioClip::AudioClip(std::string name, std::vector<float> interleaved, int channels, int sampleRate)
    : mData(std::make_shared<AudioClipData>()) {
  SetName(std::move(name));
  if (sampleRate < 1 || sampleRate > cMaxSampleRate) {
    Log::Error("Audio clip \"{0}\": sample rate {1} Hz is out of range; using {2} Hz", Name(), sampleRate,
               cFallbackSampleRate);
    sampleRate = cFallbackSampleRate;
  }
  if (channels < 1) {
    Log::Error("Audio clip \"{0}\": channel count {1} is invalid; treating the samples as mono", Name(), channels);
    channels = 1;
  }
  if (channels > 2) {
    // Backends take mono or stereo only; the average keeps every channel audible.
    Log::Error("Audio clip \"{0}\": {1} channels are mixed down to mono", Name(), channels);
    // Integer division drops an incomplete last frame: 7 samples in 3 channels give 2 frames. A
    // frame of 0.9, 0.3 and 0 becomes 0.4.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
      mono[f] = sum / static_cast<float>(channels);
    }
    interleaved = std::move(mono);
    channels = 1;
  }
  // Cuts a trailing half frame, so 5 stereo samples become 4. The channel count is 1 or 2 by now,
  // so the remainder is defined.
  interleaved.resize(interleaved.size() - interleaved.size() % static_cast<size_t>(channels));
  int bad = 0;
  for (float& s : interleaved) {
    // Tested before the range, because NaN fails both comparisons and would slip through; infinity
    // becomes 0 too, not full scale.
    if (!std::isfinite(s)) {
      s = 0.0f;
      ++bad;
    } else if (s > 1.0f || s < -1.0f) {
      s = s > 0.0f ? 1.0f : -1.0f;
    }
  }
  if (bad > 0) Log::Error("Audio clip \"{0}\": {1} non-finite samples set to 0", Name(), bad);
  mData->samples = std::move(interleaved);
  mData->channels = channels;
  mData->sampleRate = sampleRate;
}

AudioClip::~AudioClip() = default;

}  // namespace engine
