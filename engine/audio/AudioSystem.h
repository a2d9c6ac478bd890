#pragma once
/*
 * The scene side of audio: one per runtime, run in the frame's render phase
 * (after every late update, so poses are final).
 *
 * Each frame it advances the backend by wall-clock time (never the game's
 * scaled time), frees the voices whose sounds ended, takes the heard
 * listener's pose, and gives every playing voice its gain (volume, mute,
 * distance attenuation, spatial blend, master volume), pitch, direction and
 * Doppler velocity from the transforms. Sources and listeners register in
 * their enable calls and leave in their disable calls.
 *
 * Voices: at most VoiceLimit() sounds at once (32 by default, never more than
 * the backend has); AudioSource.h gives the priority rule. Clips are uploaded
 * on first play; a destroyed clip's voices stop and its buffer is freed at
 * the next frame.
 *
 * The backend is chosen when the system is made: OpenAL when a device opens,
 * else the null backend (see CreateDefaultAudioBackend); Install() lets the
 * app or a test choose. The frame loop allocates nothing once the voice and
 * buffer lists have grown to their working size.
 */
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;

class AudioSystem final : public RuntimeSystem {
 public:
  static constexpr int cDefaultVoiceLimit = 32;

  /// A null backend picks the default one.
  AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  /// The runtime's audio system, made with the default backend on first use.
  static AudioSystem& Of(Runtime& runtime);
  /// Makes the runtime's audio system with this backend, or gives an existing
  /// one this backend (sounds playing on the old one stop).
  static AudioSystem& Install(Runtime& runtime, std::unique_ptr<AudioBackend> backend);

  AudioBackend& Backend() { return *mBackend; }
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  void SetVoiceLimit(int voices);
  int VoiceLimit() const;
  /// Voices sounding now (clips and one-shots).
  int ActiveVoices() const;
  /// The voice of a source's clip, -1 when none (tests read the backend with it).
  int VoiceOf(const AudioSource& source) const;
  /// Voices taken from a less audible sound for a new one, and new sounds
  /// refused because every voice was heard more, since the system was made.
  int64_t VoicesStolen() const { return mStolen; }
  int64_t VoicesRefused() const { return mRefused; }
  /// How much a source would be heard now at `volumeScale` (see AudioSource.h);
  /// a focused source adds cFocusRank.
  float Audibility(const AudioSource& source, float volumeScale = 1.0f) const;
  static constexpr float cFocusRank = 2.0f;

  /// 0..1, applied on top of every source.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return mMasterVolume; }

  /// Silences the device while the application is paused (focus lost) and
  /// resumes it; voices keep their state and position (AudioBackend::SetDevicePaused).
  void SetDevicePaused(bool paused) { mBackend->SetDevicePaused(paused); }
  bool DevicePaused() const { return mBackend->DevicePaused(); }

  /// The listener being heard, or null.
  AudioListener* ActiveListener() const { return mListeners.empty() ? nullptr : mListeners.back(); }

  void OnRender() override;
  ProfileBucket Bucket() const override { return ProfileBucket::Audio; }
  /// One audio frame: advance by `realSeconds` of wall-clock time and update every voice.
  void Update(float realSeconds);

  // --- Used by the components ---
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void PlayClip(AudioSource& source);
  void StopAll(AudioSource& source);
  void StopClip(AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;
  bool IsPaused(const AudioSource& source) const;
  void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale);
  void SetPaused(AudioSource& source, bool paused);
  /// Pushes a changed setting of a sounding source to its voices at once.
  void Refresh(AudioSource& source);
  float TimeOf(const AudioSource& source) const;
  void Seek(AudioSource& source, float seconds);
  void AddTemporary(AudioSource& source);

 private:
  struct Voice {
    AudioSource* owner = nullptr;  ///< Null when free.
    Ref<AudioClip> clip;
    AudioBufferId buffer = 0;
    float volumeScale = 1.0f;
    AudioStream* stream = nullptr;
    bool oneShot = false;
    uint64_t startOrder = 0;
  };

  int AllocateVoice(float audibility);
  void FreeVoice(int index);
  AudioBufferId BufferFor(AudioClip& clip);
  int StartVoice(AudioSource& owner, AudioClip* clip, float offset, bool oneShot, float volumeScale);
  VoiceParams ParamsFor(const Voice& voice) const;
  void ReleaseDeadClips();
  void UpdateListener(float realSeconds);
  void UpdateSourceVelocities(float realSeconds);

  Runtime& mRuntime;
  std::unique_ptr<AudioBackend> mBackend;
  uint64_t mEpoch = 0;
  int mVoiceLimit = cDefaultVoiceLimit;
  float mMasterVolume = 1.0f;
  uint64_t mStartCounter = 0;
  uint64_t mFrameCounter = 0;
  int64_t mStolen = 0;
  int64_t mRefused = 0;

  std::vector<Voice> mVoices;
  std::vector<AudioListener*> mListeners;  ///< Enable order; the last one is heard.
  std::vector<std::pair<Ref<AudioClip>, AudioBufferId>> mBuffers;
  std::vector<Ref<AudioSource>> mTemporaries;

  // The heard listener's pose this frame, and its last position for velocity.
  Vector3 mListenerPosition{0.0f};
  Quaternion mListenerInverseRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 mListenerVelocity{0.0f};
  Vector3 mListenerLastPosition{0.0f};
  const AudioListener* mListenerLast = nullptr;
};

}  // namespace engine
