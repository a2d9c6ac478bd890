#pragma once
/*
 * The audio system's view of a sound device: a fixed set of voices, each
 * playing one uploaded buffer with a gain, a pitch and a direction.
 *
 * The audio system does all the scene work (listener choice, distance
 * attenuation, spatial blend, voice allocation) and hands each voice its
 * final values, so every backend produces the same state for the same
 * scene:
 *   - gain is the final linear gain, 0..1, attenuation and mute included;
 *   - direction is the unit vector from the listener to the sound in the
 *     listener's frame (engine axes: +x right, +y up, +z ahead); straight
 *     ahead is centred;
 *   - pitch 0 holds the voice: it still counts as playing, is silent, and
 *     its position does not advance (devices reject a pitch of 0).
 *
 * A voice is a state machine for the caller: Stop() makes it Stopped at once
 * and a new Start() may follow in the same call. What the listener hears is
 * smoothed by the backend where it can: a stopped or restarted sound fades
 * out over a few milliseconds instead of being cut, a looped voice or stream
 * fades in from silence, and gain changes are ramped.
 *
 * Backends: OpenAlBackend (a device, or a loopback device rendered by the
 * caller) and NullAudioBackend (no output; the same states and offsets,
 * advanced by wall-clock time). CreateDefaultAudioBackend() picks OpenAL
 * when a device opens and the null backend otherwise.
 */
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct AudioClipData;

/// A sound computed while it plays (an engine synthesiser): the backend pulls
/// mono samples from it in blocks as the device needs them, on the main
/// thread. Render() must not allocate: it runs once per block.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  /// Writes `frames` mono samples at `sampleRate` Hz into `out`, in [-1, 1].
  virtual void Render(float* out, int frames, int sampleRate) = 0;
};

using AudioBufferId = uint32_t;  ///< 0 is no buffer.

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
  float gain = 1.0f;             ///< Final linear gain, 0..1.
  float pitch = 1.0f;            ///< Playback rate factor, >= 0; 0 holds the voice.
  Vector3 direction{0, 0, 1};    ///< Unit vector to the sound, listener frame.
  Vector3 velocity{0, 0, 0};     ///< Source velocity relative to the listener, listener frame (m/s).
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view Name() const = 0;
  /// Voices usable at once; indices run 0..VoiceCount()-1.
  virtual int VoiceCount() const = 0;

  /// Uploads PCM; 0 (with an error line) when the device refuses it.
  virtual AudioBufferId CreateBuffer(const AudioClipData& data) = 0;
  /// The system stops every voice using the buffer first.
  virtual void DestroyBuffer(AudioBufferId buffer) = 0;

  /// Starts a voice (stopping whatever it played) at `offset` seconds into the buffer.
  virtual void Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) = 0;
  /// Starts a voice (stopping whatever it played) on a stream; it plays until
  /// stopped. The stream must outlive the voice's use of it (until Stop()).
  virtual void StartStream(int voice, AudioStream& stream, const VoiceParams& params) = 0;
  virtual void SetParams(int voice, const VoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  /// Stopped once a non-looping voice has played to its end.
  virtual VoiceState State(int voice) const = 0;
  /// Playback position (s into the buffer); 0 when stopped.
  virtual float Offset(int voice) const = 0;
  virtual void Seek(int voice, float offset) = 0;

  /// Once per frame with the wall-clock time since the last call (s).
  virtual void Advance(float realSeconds) { (void)realSeconds; }

  /// Silences the whole device while the application is in the background,
  /// keeping every voice's state and position; false resumes where it was.
  /// Voices keep reporting the state they had (a playing voice stays Playing).
  virtual void SetDevicePaused(bool paused) { mDevicePaused = paused; }
  bool DevicePaused() const { return mDevicePaused; }

 protected:
  bool mDevicePaused = false;
};

/// OpenAL on the named device (null: the default one) when it opens, else
/// the null backend; logs one info line saying which. The environment
/// variable ROVAN_AUDIO=null forces the null backend.
std::unique_ptr<AudioBackend> CreateDefaultAudioBackend(const char* deviceName = nullptr);

}  // namespace engine
