#pragma once
/*
 * A sound emitter on a scene object: plays its clip (once or looped) and any
 * number of overlapping one-shots from the object's position.
 *
 * Defaults of a new source: no clip, not looped, 2D (spatial blend 0),
 * volume 1, pitch 1, play-on-creation on, distances 1-500 m, priority 128.
 *
 * Rules:
 *  - Play-on-creation starts the clip in every enable call (each transition
 *    to enabled-and-active), not only the first. Disabling stops the clip
 *    and the one-shots.
 *  - Pitch is clamped to [0, 3]. Pitch 0 means playing but silent: the clip
 *    stays in place, IsPlaying() stays true, and a later pitch above 0 goes
 *    on from there.
 *  - IsPlaying() is true while the clip plays (pitch 0 included, pause
 *    excluded) or any one-shot of this source is still sounding.
 *  - Volume is clamped to [0, 1]; non-finite volumes, pitches and blends
 *    are ignored (the old value stays) with an error line.
 *  - Playback runs on wall-clock time: the game's time scale changes
 *    neither the speed nor the end of a sound.
 *  - A source that is not enabled and active does not play; Play() on it
 *    does nothing.
 *  - Voices go to what is heard most. A sound's audibility is its gain as
 *    heard (volume, distance attenuation, mute) times a priority weight
 *    (257 - priority) / 257, so priority 0 is the most important and 256 the
 *    least; a focused source (the player's own vehicle) ranks before every
 *    unfocused one. When every voice is busy a new sound takes the voice of
 *    the least audible sound if that one is heard less than itself (ties:
 *    the oldest sound), else it is not played.
 *  - A source given a stream (SetStream) plays that instead of its clip:
 *    Play() starts it, it runs until stopped, and volume, pitch and position
 *    apply as to a clip.
 *
 * Setting changes reach a sounding voice at once (a pitch of 0 stops the
 * position in the same call); the audio system moves the playing voices with the object every render
 * phase; Doppler follows the object's and the listener's movement.
 */
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class AudioSystem;
class Runtime;

class AudioSource final : public Behaviour {
 public:
  static constexpr int cDefaultPriority = 128;
  static constexpr float cMaxPitch = 3.0f;

  AudioClip* Clip() const { return mClip.Live(); }
  /// Changing the clip stops the playing one (one-shots go on).
  void SetClip(Ref<AudioClip> clip);
  bool Loop() const { return mLoop; }
  void SetLoop(bool loop);
  /// 0..1
  float Volume() const { return mVolume; }
  void SetVolume(float volume);
  /// 0..3; 0 holds the clip silently.
  float Pitch() const { return mPitch; }
  void SetPitch(float pitch);
  /// 0 = 2D (no attenuation, centred) .. 1 = fully positional.
  float SpatialBlend() const { return mSpatialBlend; }
  void SetSpatialBlend(float blend);
  /// Full volume within this distance (m, > 0).
  float MinDistance() const { return mMinDistance; }
  void SetMinDistance(float metres);
  /// No further attenuation beyond this distance (m, >= MinDistance).
  float MaxDistance() const { return mMaxDistance; }
  void SetMaxDistance(float metres);
  bool PlayOnCreation() const { return mPlayOnCreation; }
  void SetPlayOnCreation(bool on) { mPlayOnCreation = on; }
  /// 0 (most important) .. 256.
  int Priority() const { return mPriority; }
  void SetPriority(int priority);
  bool Mute() const { return mMute; }
  void SetMute(bool mute);
  /// A sound of the player's own vehicle: ranks first for a voice.
  bool Focus() const { return mFocus; }
  void SetFocus(bool focus) { mFocus = focus; }
  /// Plays this stream instead of the clip (null: the clip again). Stops
  /// whatever plays. The stream must outlive its use by this source.
  void SetStream(AudioStream* stream);
  AudioStream* Stream() const { return mStream; }

  /// Starts the clip from Time() (0 unless seeked), restarting it if it plays.
  void Play();
  /// Stops the clip and every one-shot; Time() returns to 0.
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const;
  bool IsPaused() const;
  /// Plays `clip` once on its own voice at Volume() * volumeScale, overlapping
  /// whatever else the source plays; the source's clip is not changed.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  /// Playback position of the clip (s).
  float Time() const;
  /// Seeks the clip (s, clamped to its length); applies to the next Play() when stopped.
  void SetTime(float seconds);

  /// A free-standing 3D one-shot at a world position: a temporary object
  /// named "One shot audio" that is destroyed when the clip has played.
  static void PlayClipAtPoint(Runtime& runtime, AudioClip* clip, const Vector3& position, float volume = 1.0f);

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Clip", &AudioSource::mClip)
        .Field("Loop", &AudioSource::mLoop)
        .Field("Volume", &AudioSource::mVolume)
        .Field("Pitch", &AudioSource::mPitch)
        .Field("SpatialBlend", &AudioSource::mSpatialBlend)
        .Field("MinDistance", &AudioSource::mMinDistance)
        .Field("MaxDistance", &AudioSource::mMaxDistance)
        .Field("PlayOnCreation", &AudioSource::mPlayOnCreation)
        .Field("Priority", &AudioSource::mPriority)
        .Field("Mute", &AudioSource::mMute);
  }

 private:
  friend class AudioSystem;
  bool CheckFinite(float value, const char* what) const;
  void Refresh();

  Ref<AudioClip> mClip;
  bool mLoop = false;
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  float mSpatialBlend = 0.0f;
  float mMinDistance = 1.0f;
  float mMaxDistance = 500.0f;
  bool mPlayOnCreation = true;
  int mPriority = cDefaultPriority;
  bool mMute = false;
  bool mFocus = false;
  AudioStream* mStream = nullptr;

  // Run-time state, kept by the audio system.
  AudioSystem* mSystem = nullptr;
  int mVoice = -1;          ///< Voice of the clip, -1 when it does not play.
  int mOneShots = 0;        ///< Voices playing one-shots for this source.
  float mPendingTime = 0.0f;  ///< Start position of the next Play() (s).
  Vector3 mLastPosition{0.0f};
  Vector3 mVelocity{0.0f};  ///< World velocity from the last two audio frames (m/s).
  uint64_t mVelocityFrame = 0;
  bool mHasLastPosition = false;
};

}  // namespace engine
