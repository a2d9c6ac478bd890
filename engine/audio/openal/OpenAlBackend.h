#pragma once
/*
 * The audio backend on OpenAL Soft: one device, one context, and a pool of
 * sources that serve the voices.
 *
 * OpenDevice() opens a playback device and returns null (no error) when
 * none opens, which is the normal case on machines without sound hardware.
 * OpenLoopback() opens an ALC_SOFT_loopback device that produces nothing by
 * itself: the caller pulls stereo float frames with RenderSamples(), or
 * hands it a MixSink, to which Advance() then renders exactly the frames of
 * the time it is given (sample-exact with the caller's clock), through the
 * master bus. It returns null when the extension or the float stereo format
 * is missing.
 *
 * Every voice is a listener-relative source with OpenAL's own distance
 * attenuation switched off: the audio system computes the gains and passes
 * a direction, so OpenAL only pans, resamples for pitch and applies Doppler.
 * Pitch 0 (which OpenAL rejects) is a hold: the source is paused on the
 * device while the voice still reports Playing.
 *
 * No cuts: OpenAL Soft moves a source's gain linearly over one mix from the
 * old to the new value, except in the first mix after a play, which starts at
 * the new gain. So a looped voice or a stream is played at gain 0 and gets
 * its gain after its first mix (a fade-in), and a stopped or restarted voice
 * hands its source to a tail that keeps sounding for one mix, is faded to 0
 * over the next and stopped after it (the voice continues on a fresh source,
 * so a swap between two loops is a cross-fade: the old fades out over the
 * same mix in which the new one fades in). The loopback device mixes in blocks of
 * cBlockFrames so these ramps last about 5 ms; a playback device mixes in its
 * own updates (about 20 ms), and tails there are stopped after cTailSeconds.
 *
 * Streams: a streaming voice keeps cStreamBuffers queued buffers on its
 * source and refills the played ones from its AudioStream, before every
 * block on the loopback device and in Advance() on a playback device (whose
 * queue holds more than a 30 fps frame). The sample buffers are made once.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MasterBus.h"

namespace engine {

/// Where a loopback device's mix goes (a WAV file).
class MixSink {
 public:
  virtual ~MixSink() = default;
  /// Interleaved stereo float frames after the master bus.
  virtual void Write(const float* stereo, int frames) = 0;
};

class OpenAlBackend final : public AudioBackend {
 public:
  /// Voices offered to the audio system.
  static constexpr int cMaxVoices = 64;
  /// Extra sources for fading tails of stopped voices.
  static constexpr int cTailSources = 24;
  static constexpr int cBlockFrames = 256;
  static constexpr int cStreamBuffers = 4;
  static constexpr float cTailSeconds = 0.05f;

  ~OpenAlBackend() override;
  /// The named device (null: the default); null when no device opens.
  static std::unique_ptr<OpenAlBackend> OpenDevice(const char* deviceName = nullptr);
  /// A loopback device mixing stereo float frames at `sampleRate` Hz; null when unavailable.
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate = 48000);

  bool IsLoopback() const { return mLoopback; }
  const std::string& DeviceName() const { return mDeviceName; }
  int SampleRate() const { return mSampleRate; }
  /// Loopback only: mixes `frames` stereo frames (2 floats each) into `out`
  /// (before the master bus).
  void RenderSamples(float* out, int frames);
  /// Loopback only: from now on Advance(s) renders s seconds of mix through
  /// the master bus into `sink` (null: stops). The sink must outlive its use.
  void SetMixSink(MixSink* sink);
  MasterBus& Bus() { return mBus; }
  /// Frames rendered to the sink so far.
  int64_t SinkFrames() const { return mSinkFrames; }
  /// Times a stream's queue ran dry and its source had to be restarted.
  int StreamUnderruns() const { return mUnderruns; }

  std::string_view Name() const override { return "openal"; }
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
  /// alcDevicePauseSOFT / alcDeviceResumeSOFT where the device has
  /// ALC_SOFT_pause_device; else every sounding source is paused and the same
  /// sources are played again on resume.
  void SetDevicePaused(bool paused) override;

 private:
  struct Device;
  /// One OpenAL source and the stream buffers it owns (made on first stream use).
  struct Slot {
    uint32_t source = 0;
    std::array<uint32_t, cStreamBuffers> buffers{};
    bool hasBuffers = false;
  };
  struct Voice {
    int slot = -1;        ///< Index into mSlots, -1 when none.
    bool active = false;  ///< Started and not yet stopped or finished.
    bool paused = false;  ///< Paused by the caller.
    bool held = false;    ///< Paused on the device because the pitch is 0.
    bool devicePaused = false;  ///< Paused while the whole device is, played again on resume.
    bool fadeIn = false;  ///< Playing at gain 0 until its first mix is done.
    float fadeInWait = 0.0f;  ///< Playback device: seconds left before the gain is given.
    float gain = 0.0f;    ///< The gain the voice should have.
    AudioStream* stream = nullptr;
  };
  /// A stopped voice's source: it keeps its gain for one more mix (while a
  /// sound replacing it fades in from its silent first mix), fades to 0 over
  /// the next, and is then stopped.
  struct Tail {
    int slot = -1;
    float secondsLeft = 0.0f;  ///< Playback device: of the current phase.
    bool fading = false;       ///< The fade to 0 has been asked for.
  };

  OpenAlBackend();
  bool Init();
  void MakeCurrent() const;
  /// Plays the source unless the whole device is paused by pausing sources.
  void Play(Voice& v);
  void Apply(Voice& v, const VoiceParams& params);
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(mVoices.size()); }
  uint32_t SourceOf(const Voice& v) const { return v.slot >= 0 ? mSlots[static_cast<size_t>(v.slot)].source : 0; }
  /// Gives the voice a fresh slot, handing a sounding old one to a tail.
  bool TakeFreshSlot(Voice& v);
  void ReleaseSlot(int slot);
  void RetireToTail(int slot);
  void FinishTail(size_t index);
  void AfterMix(float seconds);
  void RefillStreams();
  void FillStreamBuffer(Voice& v, uint32_t buffer);

  std::unique_ptr<Device> mDevice;
  std::vector<Voice> mVoices;
  std::vector<Slot> mSlots;
  std::vector<int> mFreeSlots;
  std::vector<Tail> mTails;
  std::string mDeviceName;
  int mSampleRate = 0;
  int mStreamFrames = 0;  ///< Frames per stream buffer.
  bool mLoopback = false;
  bool mSourcesPausedForDevice = false;  ///< The device is paused by pausing its sources.
  std::vector<float> mStreamFloat;
  std::vector<int16_t> mStreamPcm;
  // Sink rendering.
  MixSink* mSink = nullptr;
  MasterBus mBus;
  std::vector<float> mMix;
  double mSinkClock = 0.0;  ///< Seconds given to Advance() since the sink was set.
  int64_t mSinkFrames = 0;
  int mUnderruns = 0;
};

}  // namespace engine
