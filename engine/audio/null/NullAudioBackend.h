#pragma once
/*
 * The audio backend without output, for headless runs and tests.
 *
 * It keeps what a device would: each voice's state, its last parameters and
 * its playback position, which advances by wall-clock time times the pitch
 * in Advance() (so a held voice at pitch 0 stays put and the game's time
 * scale has no effect). A non-looping voice stops at the end of its buffer;
 * a looping one wraps. A stream voice plays until stopped; Advance() pulls
 * the stream's samples for the time that passed (at cSampleRate, in blocks of
 * a fixed buffer), so its synthesis runs as it would on a device, and counts
 * them. Tests read a voice's values through Voice().
 */
#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  struct VoiceInfo {
    VoiceState state = VoiceState::Stopped;
    AudioBufferId buffer = 0;
    float offset = 0.0f;  ///< s
    VoiceParams params;
    AudioStream* stream = nullptr;
    int64_t streamFrames = 0;  ///< Samples pulled from the stream.
    float streamPeak = 0.0f;   ///< Largest |sample| pulled.
  };
  static constexpr int cSampleRate = 48000;

  explicit NullAudioBackend(int voices = 64);

  std::string_view Name() const override { return "null"; }
  int VoiceCount() const override { return static_cast<int>(mVoices.size()); }
  AudioBufferId CreateBuffer(const AudioClipData& data) override;
  void DestroyBuffer(AudioBufferId buffer) override;
  void Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) override;
  void StartStream(int voice, AudioStream& stream, const VoiceParams& params) override;
  void SetParams(int voice, const VoiceParams& params) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  VoiceState State(int voice) const override;
  float Offset(int voice) const override;
  void Seek(int voice, float offset) override;
  void Advance(float realSeconds) override;

  /// Inspection (tests): the voice's state, buffer, position and last parameters.
  const VoiceInfo& Voice(int voice) const { return mVoices[static_cast<size_t>(voice)]; }
  int BufferCount() const;

 private:
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(mVoices.size()); }
  float LengthOf(AudioBufferId buffer) const;

  std::vector<VoiceInfo> mVoices;
  std::vector<float> mBufferLengths;  ///< Index id-1; negative once destroyed.
  std::array<float, 256> mStreamScratch{};
  double mStreamClock = 0.0;  ///< Fraction of a sample carried between calls.
};

}  // namespace engine
