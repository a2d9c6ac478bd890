/*
 * Holds a source's settings and turns calls on it into requests to the AudioSystem, which owns the
 * voices. Most setters clamp or check their input, store it and, through Refresh, push it to
 * voices already sounding. The system pointer is set between OnEnable and OnDisable; outside that
 * span settings are still stored, but nothing plays. A seek made while no clip voice exists waits
 * in mPendingTime, which the next clip start consumes.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

bool AudioSource::CheckFinite(float value, const char* what) const {
  if (std::isfinite(value)) return true;
  Log::Error("{0}: AudioSource {1} is not a finite number; the old value stays", Owner().Name(), what);
  return false;
}

void AudioSource::Refresh() {
  if (mSystem) mSystem->Refresh(*this);
}

void AudioSource::SetLoop(bool loop) {
  mLoop = loop;
  Refresh();
}

void AudioSource::SetMute(bool mute) {
  mMute = mute;
  Refresh();
}

// Setting the same clip again returns early, so playback and a waiting seek survive. A different
// clip drops the waiting seek, since that position belonged to the old one.
void AudioSource::SetClip(Ref<AudioClip> clip) {
  if (clip == mClip) return;
  if (mSystem) mSystem->StopClip(*this);
  mClip = std::move(clip);
  mPendingTime = 0.0f;
}

void AudioSource::SetStream(AudioStream* stream) {
  if (stream == mStream) return;
  if (mSystem) mSystem->StopClip(*this);
  mStream = stream;
}

void AudioSource::SetVolume(float volume) {
  if (!CheckFinite(volume, "volume")) return;
  mVolume = std::clamp(volume, 0.0f, 1.0f);
  Refresh();
}

void AudioSource::SetPitch(float pitch) {
  if (!CheckFinite(pitch, "pitch")) return;
  mPitch = std::clamp(pitch, 0.0f, cMaxPitch);
  Refresh();
}

void AudioSource::SetSpatialBlend(float blend) {
  if (!CheckFinite(blend, "spatial blend")) return;
  mSpatialBlend = std::clamp(blend, 0.0f, 1.0f);
  Refresh();
}

// The floor of 1e-3 keeps the range positive, and the maximum is pulled up if needed: a minimum of
// 600 m with a maximum of 500 m raises the maximum to 600.
void AudioSource::SetMinDistance(float metres) {
  if (!CheckFinite(metres, "minimum distance")) return;
  mMinDistance = std::max(metres, 1e-3f);
  mMaxDistance = std::max(mMaxDistance, mMinDistance);
  Refresh();
}

void AudioSource::SetMaxDistance(float metres) {
  if (!CheckFinite(metres, "maximum distance")) return;
  mMaxDistance = std::max(metres, mMinDistance);
  Refresh();
}

// No Refresh here: priority is not among the voice parameters and is read anew whenever sounds
// compete for a voice.
void AudioSource::SetPriority(int priority) { mPriority = std::clamp(priority, 0, 256); }

void AudioSource::Play() {
  if (!mSystem || (!Clip() && !mStream) || !IsActiveAndEnabled()) return;
  mSystem->PlayClip(*this);
}

void AudioSource::Stop() {
  if (mSystem) mSystem->StopAll(*this);
  mPendingTime = 0.0f;
}

void AudioSource::Pause() {
  if (mSystem) mSystem->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (mSystem) mSystem->SetPaused(*this, false);
}

bool AudioSource::IsPlaying() const { return mSystem && mSystem->IsPlaying(*this); }

bool AudioSource::IsPaused() const { return mSystem && mSystem->IsPaused(*this); }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!mSystem || !Alive(clip) || !IsActiveAndEnabled()) return;
  if (!CheckFinite(volumeScale, "one-shot volume")) return;
  mSystem->PlayOneShot(*this, *clip, std::max(volumeScale, 0.0f));
}

float AudioSource::Time() const { return mSystem && mVoice >= 0 ? mSystem->TimeOf(*this) : mPendingTime; }

void AudioSource::SetTime(float seconds) {
  if (!CheckFinite(seconds, "time")) return;
  const AudioClip* clip = Clip();
  // Without a clip the length counts as 0, so any seek becomes 0.
  const float length = clip ? clip->Length() : 0.0f;
  seconds = std::clamp(seconds, 0.0f, length);
  if (mSystem && mVoice >= 0) {
    mSystem->Seek(*this, seconds);
  } else {
    mPendingTime = seconds;
  }
}

void AudioSource::PlayClipAtPoint(Runtime& runtime, AudioClip* clip, const Vector3& position, float volume) {
  if (!Alive(clip)) return;
  AudioSystem& system = AudioSystem::Of(runtime);
  SceneObject& o = SceneObject::Create("One shot audio");
  o.GetTransform().SetPosition(position);
  AudioSource& source = o.AddComponent<AudioSource>();
  source.SetClip(Ref<AudioClip>(clip));
  source.SetSpatialBlend(1.0f);
  source.SetVolume(volume);
  source.Play();
  // Added after Play, so that Update can destroy the object once IsPlaying is false, which also
  // covers a sound that got no voice.
  system.AddTemporary(source);
}

void AudioSource::OnEnable() {
  mSystem = &AudioSystem::Of(GetRuntime());
  mSystem->Register(*this);
  // Play needs mSystem, so this comes after registration.
  if (mPlayOnCreation && (Clip() || mStream)) Play();
}

void AudioSource::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
  mPendingTime = 0.0f;
}

}  // namespace engine
