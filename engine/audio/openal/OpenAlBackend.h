#pragma once
/*
 * The audio backend on OpenAL Soft: one device, one context, and a fixed pool
 * of sources used as voices.
 *
 * OpenDevice() opens a playback device and returns null (no error) when
 * none opens, which is the normal case on machines without sound hardware.
 * OpenLoopback() opens an ALC_SOFT_loopback device that produces nothing by
 * itself: the caller pulls stereo float frames with RenderSamples(), which
 * makes tests of the mixed output deterministic. It returns null when the
 * extension or the float stereo format is missing.
 *
 * Every voice is a listener-relative source with OpenAL's own distance
 * attenuation switched off: the audio system computes the gains and passes
 * a direction, so OpenAL only pans, resamples for pitch and applies Doppler.
 * Pitch 0 (which OpenAL rejects) is a hold: the source is paused on the
 * device while the voice still reports Playing.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenAlBackend final : public AudioBackend {
 public:
  /// Most sources requested from the device; OpenAL Soft gives 256 by default.
  static constexpr int cMaxVoices = 64;

  ~OpenAlBackend() override;
  /// The named device (null: the default); null when no device opens.
  static std::unique_ptr<OpenAlBackend> OpenDevice(const char* deviceName = nullptr);
  /// A loopback device mixing stereo float frames at `sampleRate` Hz; null when unavailable.
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate = 48000);

  bool IsLoopback() const { return mLoopback; }
  const std::string& DeviceName() const { return mDeviceName; }
  int SampleRate() const { return mSampleRate; }
  /// Loopback only: mixes `frames` stereo frames (2 floats each) into `out`.
  void RenderSamples(float* out, int frames);

  std::string_view Name() const override { return "openal"; }
  int VoiceCount() const override { return static_cast<int>(mVoices.size()); }
  AudioBufferId CreateBuffer(const AudioClipData& data) override;
  void DestroyBuffer(AudioBufferId buffer) override;
  void Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) override;
  void SetParams(int voice, const VoiceParams& params) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  VoiceState State(int voice) const override;
  float Offset(int voice) const override;
  void Seek(int voice, float offset) override;
  /// alcDevicePauseSOFT / alcDeviceResumeSOFT where the device has
  /// ALC_SOFT_pause_device; else every sounding source is paused and the same
  /// sources are played again on resume.
  void SetDevicePaused(bool paused) override;

 private:
  struct Device;
  struct Voice {
    uint32_t source = 0;
    bool active = false;  ///< Started and not yet stopped or finished.
    bool paused = false;  ///< Paused by the caller.
    bool held = false;    ///< Paused on the device because the pitch is 0.
    bool devicePaused = false;  ///< Paused while the whole device is, played again on resume.
  };
  /// Plays the source unless the whole device is paused by pausing sources.
  void Play(Voice& v);
  OpenAlBackend();
  bool Init();
  void MakeCurrent() const;
  void Apply(Voice& v, const VoiceParams& params);
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(mVoices.size()); }

  std::unique_ptr<Device> mDevice;
  std::vector<Voice> mVoices;
  std::string mDeviceName;
  int mSampleRate = 0;
  bool mLoopback = false;
  bool mSourcesPausedForDevice = false;  ///< The device is paused by pausing its sources.
};

}  // namespace engine
