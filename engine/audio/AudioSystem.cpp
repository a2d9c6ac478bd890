/*
 * Shares a limited set of backend voices among the sources and keeps them in step with the scene.
 * A play request fetches or creates the clip's backend buffer, finds a voice, fills in its slot
 * and starts it with parameters computed relative to the heard listener. Each frame Update
 * advances the backend, drops dead clips, measures listener and source movement, then frees
 * finished voices and refreshes the rest. A voice slot and its source refer to each other, through
 * owner on one side and mVoice or mOneShots on the other, so FreeVoice undoes both together.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Movement faster than this between two audio frames is a teleport, not
// motion; it gets no Doppler shift (m/s, about Mach 0.3).
constexpr float cMaxDopplerSpeed = 100.0f;

// Counts across all systems in the process, starting at 1. Since each backend installation gets
// its own number, a buffer id cached in a clip can be matched to the installation that created it.
uint64_t NextEpoch() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A step of 0.5 m in 0.02 s gives 25 m/s; 3 m in the same time is 150 m/s, above the limit, and
// gives zero. The negated test also turns away a NaN duration.
Vector3 VelocityFrom(const Vector3& from, const Vector3& to, float seconds) {
  if (!(seconds > 0.0f) || !Finite(from) || !Finite(to)) return Vector3(0.0f);
  const Vector3 v = (to - from) / seconds;
  return math::SqrMagnitude(v) > cMaxDopplerSpeed * cMaxDopplerSpeed ? Vector3(0.0f) : v;
}
}  // namespace

AudioSystem::AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend) : mRuntime(runtime) {
  RegisterAudioAssets(runtime.Assets());
  SetBackend(backend ? std::move(backend) : CreateDefaultAudioBackend());
}

AudioSystem::~AudioSystem() {
  // Voices stop before their buffers go, and FreeVoice writes to each owner, so those sources must
  // still exist here.
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i)
    if (mVoices[static_cast<size_t>(i)].owner) FreeVoice(i);
  for (auto& [clip, buffer] : mBuffers) mBackend->DestroyBuffer(buffer);
}

AudioSystem& AudioSystem::Of(Runtime& runtime) {
  if (AudioSystem* s = runtime.FindSystem<AudioSystem>()) return *s;
  return static_cast<AudioSystem&>(runtime.AdoptSystem(std::make_unique<AudioSystem>(runtime, nullptr)));
}

AudioSystem& AudioSystem::Install(Runtime& runtime, std::unique_ptr<AudioBackend> backend) {
  if (AudioSystem* s = runtime.FindSystem<AudioSystem>()) {
    s->SetBackend(std::move(backend));
    return *s;
  }
  return static_cast<AudioSystem&>(runtime.AdoptSystem(std::make_unique<AudioSystem>(runtime, std::move(backend))));
}

// Everything made by the old backend is released through it before the swap, and playing sounds
// are not carried over. The new epoch makes buffer ids cached in clips stale, so BufferFor creates
// them again on the next play.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = CreateDefaultAudioBackend();
  if (mBackend) {
    for (int i = 0; i < static_cast<int>(mVoices.size()); ++i)
      if (mVoices[static_cast<size_t>(i)].owner) FreeVoice(i);
    for (auto& [clip, buffer] : mBuffers) mBackend->DestroyBuffer(buffer);
  }
  mBuffers.clear();
  mBackend = std::move(backend);
  mEpoch = NextEpoch();
  mVoices.assign(static_cast<size_t>(mBackend->VoiceCount()), Voice{});
}

// With 32 voices, a limit of 8 silences voices 8 to 31 at once, however audible they are.
void AudioSystem::SetVoiceLimit(int voices) {
  mVoiceLimit = std::max(voices, 1);
  for (int i = VoiceLimit(); i < static_cast<int>(mVoices.size()); ++i)
    if (mVoices[static_cast<size_t>(i)].owner) FreeVoice(i);
}

int AudioSystem::VoiceLimit() const { return std::min(mVoiceLimit, static_cast<int>(mVoices.size())); }

int AudioSystem::ActiveVoices() const {
  return static_cast<int>(std::count_if(mVoices.begin(), mVoices.end(), [](const Voice& v) { return v.owner; }));
}

int AudioSystem::VoiceOf(const AudioSource& source) const { return source.mSystem == this ? source.mVoice : -1; }

void AudioSystem::SetMasterVolume(float volume) {
  if (std::isfinite(volume)) mMasterVolume = std::clamp(volume, 0.0f, 1.0f);
}

// --- Listeners ---------------------------------------------------------------

void AudioSystem::Register(AudioListener& listener) {
  std::erase(mListeners, &listener);
  mListeners.push_back(&listener);
  // A listener whose destruction is already requested (the car left behind on
  // N, the old copy on F2) goes at the end of the frame: not a second listener.
  const AudioListener* previous = nullptr;
  size_t staying = 0;
  for (const AudioListener* l : mListeners) {
    if (l->IsDestroyRequested()) continue;
    ++staying;
    if (l != &listener) previous = l;
  }
  if (staying > 1 && previous) {
    Log::Info("Audio: {0} audio listeners are active; \"{1}\" is heard, not \"{2}\" (the most recently enabled wins)",
              staying, listener.Owner().Name(), previous->Owner().Name());
  }
}

void AudioSystem::Unregister(AudioListener& listener) { std::erase(mListeners, &listener); }

// Called with 0 seconds when a sound starts between frames: the pose is brought up to date, but
// velocity and last position stay, so the next frame still measures its full movement.
void AudioSystem::UpdateListener(float realSeconds) {
  const AudioListener* heard = ActiveListener();
  if (!heard) {
    mListenerPosition = Vector3(0.0f);
    mListenerInverseRotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    mListenerVelocity = Vector3(0.0f);
    mListenerLast = nullptr;
    return;
  }
  const Transform& t = heard->GetTransform();
  Vector3 position = t.Position();
  if (!Finite(position)) position = Vector3(0.0f);
  Quaternion rotation = t.Rotation();
  if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z))
    rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  // Velocity only between frames of the same listener: a hand-over is a jump.
  if (realSeconds > 0.0f) {
    mListenerVelocity = heard == mListenerLast ? VelocityFrom(mListenerLastPosition, position, realSeconds) : Vector3(0.0f);
    mListenerLastPosition = position;
    mListenerLast = heard;
  }
  mListenerPosition = position;
  mListenerInverseRotation = math::Inverse(rotation);
}

// --- Sources -----------------------------------------------------------------

void AudioSystem::Register(AudioSource& source) { source.mSystem = this; }

void AudioSystem::Unregister(AudioSource& source) {
  StopAll(source);
  source.mSystem = nullptr;
}

// The cached id counts only if its epoch matches the current backend. A refusal returns 0 and
// caches nothing, so a later play tries again.
AudioBufferId AudioSystem::BufferFor(AudioClip& clip) {
  if (clip.mBufferEpoch == mEpoch && clip.mBuffer != 0) return clip.mBuffer;
  const AudioBufferId id = mBackend->CreateBuffer(*clip.mData);
  if (id == 0) {
    Log::Error("Audio clip \"{0}\": the {1} backend refused its samples; it plays as silence", clip.Name(),
               mBackend->Name());
    return 0;
  }
  clip.mBuffer = id;
  clip.mBufferEpoch = mEpoch;
  mBuffers.emplace_back(Ref<AudioClip>(clip), id);
  return id;
}

// Ranks a sound for voice allocation. Volume 0.8, attenuation 0.5 and priority 128 give 0.4 * 129
// / 257, about 0.2; a muted sound without focus scores 0. Master volume is left out, as it would
// scale every sound alike.
float AudioSystem::Audibility(const AudioSource& s, float volumeScale) const {
  Vector3 position = s.GetTransform().Position();
  if (!Finite(position)) position = mListenerPosition;
  const Vector3 relative = mListenerInverseRotation * (position - mListenerPosition);
  const SpatialResult spatial = Spatialize(relative, s.mSpatialBlend, s.mMinDistance, s.mMaxDistance);
  const float volume = std::isfinite(s.mVolume) ? std::clamp(s.mVolume, 0.0f, 1.0f) : 1.0f;
  const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
  const float heard = s.mMute ? 0.0f : volume * scale * spatial.gain;
  const float weight = static_cast<float>(257 - std::clamp(s.mPriority, 0, 256)) / 257.0f;
  return heard * weight + (s.mFocus ? cFocusRank : 0.0f);
}

// Returns a voice index below the limit, or -1 when the newcomer is refused. Scores are computed
// at this moment, so the listener pose must be current; StartVoice sees to that.
int AudioSystem::AllocateVoice(float audibility) {
  const int limit = VoiceLimit();
  for (int i = 0; i < limit; ++i)
    if (!mVoices[static_cast<size_t>(i)].owner) return i;
  // Every voice is busy: take the least audible sound's (the oldest of equals),
  // if it is heard less than the newcomer would be.
  int victim = -1;
  float victimAudibility = 0.0f;
  for (int i = 0; i < limit; ++i) {
    const Voice& v = mVoices[static_cast<size_t>(i)];
    const float a = Audibility(*v.owner, v.volumeScale);
    if (victim < 0 || a < victimAudibility ||
        (a == victimAudibility && v.startOrder < mVoices[static_cast<size_t>(victim)].startOrder)) {
      victim = i;
      victimAudibility = a;
    }
  }
  // The comparison is strict, so a newcomer that merely equals the quietest sound is refused, and
  // equal sounds do not keep taking each other's voice. A backend with no voices also ends here,
  // with victim still -1.
  if (victim < 0 || !(victimAudibility < audibility)) {
    ++mRefused;
    return -1;
  }
  ++mStolen;
  FreeVoice(victim);
  return victim;
}

// Clears both sides of the link: the slot and the owner's mVoice or one-shot count. Freeing an
// already free slot does nothing.
void AudioSystem::FreeVoice(int index) {
  Voice& v = mVoices[static_cast<size_t>(index)];
  if (!v.owner) return;
  mBackend->Stop(index);
  AudioSource& owner = *v.owner;
  if (v.oneShot) {
    --owner.mOneShots;
  } else if (owner.mVoice == index) {
    owner.mVoice = -1;
  }
  // Once the source has no voice its position is no longer followed; dropping the old one keeps
  // movement made in silence from counting as speed when it next sounds.
  if (owner.mVoice < 0 && owner.mOneShots <= 0) owner.mHasLastPosition = false;
  v = Voice{};
}

// Unlike Audibility, this includes master volume and gives zero gain when no listener is active.
// At full master volume, volume 0.5 with a one-shot scale of 3 and attenuation 0.5 gives 0.75;
// with attenuation 1 the product is 1.5 and is clamped to 1.
VoiceParams AudioSystem::ParamsFor(const Voice& voice) const {
  const AudioSource& s = *voice.owner;
  VoiceParams p;
  Vector3 position = s.GetTransform().Position();
  if (!Finite(position)) position = mListenerPosition;
  const Vector3 relative = mListenerInverseRotation * (position - mListenerPosition);
  const SpatialResult spatial = Spatialize(relative, s.mSpatialBlend, s.mMinDistance, s.mMaxDistance);
  const float volume = std::isfinite(s.mVolume) ? std::clamp(s.mVolume, 0.0f, 1.0f) : 1.0f;
  const float heard = ActiveListener() && !s.mMute ? 1.0f : 0.0f;
  p.gain = std::clamp(volume * voice.volumeScale * spatial.gain * mMasterVolume * heard, 0.0f, 1.0f);
  p.pitch = std::isfinite(s.mPitch) ? std::clamp(s.mPitch, 0.0f, AudioSource::cMaxPitch) : 1.0f;
  p.direction = spatial.direction;
  // Doppler only for the positional part of the sound.
  const float blend = std::isfinite(s.mSpatialBlend) ? std::clamp(s.mSpatialBlend, 0.0f, 1.0f) : 0.0f;
  // Velocity relative to the listener, turned into its frame: a source and listener moving
  // together give zero and so no shift.
  p.velocity = mListenerInverseRotation * (s.mVelocity - mListenerVelocity) * blend;
  p.loop = !voice.oneShot && !voice.stream && s.mLoop;
  return p;
}

// Returns the voice index, or -1 if nothing started; PlayClip stores it in mVoice. A given clip
// takes precedence over the owner's stream, so one-shots work on a source that streams.
int AudioSystem::StartVoice(AudioSource& owner, AudioClip* clip, float offset, bool oneShot, float volumeScale) {
  AudioStream* stream = clip ? nullptr : owner.mStream;
  if (!clip && !stream) return -1;
  const AudioBufferId buffer = clip ? BufferFor(*clip) : 0;
  // Checked before a voice is claimed, so a clip without a buffer cannot cost another sound its
  // voice.
  if (clip && buffer == 0) return -1;
  UpdateListener(0.0f);
  const int index = AllocateVoice(Audibility(owner, volumeScale));
  if (index < 0) {
    Log::Debug("Audio: no voice free for \"{0}\" on {1} (priority {2})", clip ? clip->Name() : "stream",
               owner.Owner().Name(), owner.mPriority);
    return -1;
  }
  Voice& v = mVoices[static_cast<size_t>(index)];
  v.owner = &owner;
  v.clip = clip ? Ref<AudioClip>(*clip) : Ref<AudioClip>();
  v.buffer = buffer;
  v.stream = stream;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  v.startOrder = ++mStartCounter;
  if (oneShot) ++owner.mOneShots;
  if (stream) {
    mBackend->StartStream(index, *stream, ParamsFor(v));
  } else {
    mBackend->Start(index, buffer, offset, ParamsFor(v));
  }
  return index;
}

// A source that already holds a voice restarts on it without going through AllocateVoice, so a
// restart is not refused for lack of voices. The new start order makes it the youngest when ties
// are broken.
void AudioSystem::PlayClip(AudioSource& source) {
  if (source.mStream) {
    if (source.mVoice >= 0) {
      // Restart on the same voice.
      Voice& v = mVoices[static_cast<size_t>(source.mVoice)];
      v.clip = Ref<AudioClip>();
      v.buffer = 0;
      v.stream = source.mStream;
      v.startOrder = ++mStartCounter;
      UpdateListener(0.0f);
      mBackend->StartStream(source.mVoice, *source.mStream, ParamsFor(v));
      return;
    }
    source.mVoice = StartVoice(source, nullptr, 0.0f, false, 1.0f);
    return;
  }
  AudioClip* clip = source.Clip();
  if (!clip) return;
  const float offset = std::clamp(source.mPendingTime, 0.0f, clip->Length());
  // The waiting seek is used up here, so the next Play starts at 0 unless another seek is made.
  source.mPendingTime = 0.0f;
  if (source.mVoice >= 0) {
    Voice& v = mVoices[static_cast<size_t>(source.mVoice)];
    const AudioBufferId buffer = BufferFor(*clip);
    if (buffer != 0) {
      // Restart on the same voice: the sound keeps its place in the voice list.
      v.clip = Ref<AudioClip>(*clip);
      v.buffer = buffer;
      v.stream = nullptr;
      v.startOrder = ++mStartCounter;
      UpdateListener(0.0f);
      mBackend->Start(source.mVoice, buffer, offset, ParamsFor(v));
      return;
    }
    FreeVoice(source.mVoice);
    return;
  }
  source.mVoice = StartVoice(source, clip, offset, false, 1.0f);
}

void AudioSystem::PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) {
  StartVoice(source, &clip, 0.0f, true, volumeScale);
}

void AudioSystem::StopClip(AudioSource& source) {
  if (source.mVoice >= 0) FreeVoice(source.mVoice);
}

void AudioSystem::StopAll(AudioSource& source) {
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i)
    if (mVoices[static_cast<size_t>(i)].owner == &source) FreeVoice(i);
}

void AudioSystem::SetPaused(AudioSource& source, bool paused) {
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i)
    if (mVoices[static_cast<size_t>(i)].owner == &source) mBackend->SetPaused(i, paused);
}

void AudioSystem::Refresh(AudioSource& source) {
  if (source.mVoice < 0 && source.mOneShots <= 0) return;
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i) {
    const Voice& v = mVoices[static_cast<size_t>(i)];
    if (v.owner == &source) mBackend->SetParams(i, ParamsFor(v));
  }
}

// Asks the backend, because a sound that has ended can keep its slot until the next Update frees
// it.
bool AudioSystem::IsPlaying(const AudioSource& source) const {
  if (source.mVoice >= 0 && mBackend->State(source.mVoice) == VoiceState::Playing) return true;
  if (source.mOneShots <= 0) return false;
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i) {
    const Voice& v = mVoices[static_cast<size_t>(i)];
    if (v.owner == &source && v.oneShot && mBackend->State(i) == VoiceState::Playing) return true;
  }
  return false;
}

bool AudioSystem::IsPaused(const AudioSource& source) const {
  return source.mVoice >= 0 && mBackend->State(source.mVoice) == VoiceState::Paused;
}

float AudioSystem::TimeOf(const AudioSource& source) const {
  return source.mVoice >= 0 ? mBackend->Offset(source.mVoice) : source.mPendingTime;
}

void AudioSystem::Seek(AudioSource& source, float seconds) {
  if (source.mVoice >= 0) mBackend->Seek(source.mVoice, seconds);
}

void AudioSystem::AddTemporary(AudioSource& source) { mTemporaries.emplace_back(source); }

// --- Frame -------------------------------------------------------------------

void AudioSystem::OnRender() { Update(mRuntime.GetTime().UnscaledDelta()); }

// Voices on the buffer are freed before it is destroyed. The last entry then fills the gap, so the
// index stays put to examine it next.
void AudioSystem::ReleaseDeadClips() {
  for (size_t i = 0; i < mBuffers.size();) {
    if (mBuffers[i].first) {
      ++i;
      continue;
    }
    const AudioBufferId buffer = mBuffers[i].second;
    for (int v = 0; v < static_cast<int>(mVoices.size()); ++v)
      if (mVoices[static_cast<size_t>(v)].owner && mVoices[static_cast<size_t>(v)].buffer == buffer) FreeVoice(v);
    mBackend->DestroyBuffer(buffer);
    mBuffers[i] = std::move(mBuffers.back());
    mBuffers.pop_back();
  }
}

void AudioSystem::UpdateSourceVelocities(float realSeconds) {
  for (Voice& v : mVoices) {
    AudioSource* s = v.owner;
    // The frame stamp lets a source with several voices be measured once. A second pass would
    // compare the new position with itself and wipe the velocity to zero.
    if (!s || s->mVelocityFrame == mFrameCounter) continue;
    s->mVelocityFrame = mFrameCounter;
    const Vector3 position = s->GetTransform().Position();
    s->mVelocity = s->mHasLastPosition ? VelocityFrom(s->mLastPosition, position, realSeconds) : Vector3(0.0f);
    s->mLastPosition = position;
    s->mHasLastPosition = true;
  }
}

// The order matters: the backend advances first so that ended sounds can be freed below, and both
// velocities are settled before ParamsFor combines them.
void AudioSystem::Update(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0.0f) realSeconds = 0.0f;
  ++mFrameCounter;
  mBackend->Advance(realSeconds);
  ReleaseDeadClips();
  UpdateListener(realSeconds);
  UpdateSourceVelocities(realSeconds);
  for (int i = 0; i < static_cast<int>(mVoices.size()); ++i) {
    Voice& v = mVoices[static_cast<size_t>(i)];
    if (!v.owner) continue;
    if ((!v.clip && !v.stream) || mBackend->State(i) == VoiceState::Stopped) {
      FreeVoice(i);
      continue;
    }
    mBackend->SetParams(i, ParamsFor(v));
  }
  // Free-standing one-shots go once they have played out.
  for (size_t i = 0; i < mTemporaries.size();) {
    AudioSource* s = mTemporaries[i].Live();
    if (s && s->IsPlaying()) {
      ++i;
      continue;
    }
    // Reached also when the sound never got a voice. An object already marked for destruction is
    // not destroyed again, and the entry goes either way.
    if (s && !s->Owner().IsDestroyRequested()) mRuntime.Destroy(s->Owner());
    mTemporaries[i] = std::move(mTemporaries.back());
    mTemporaries.pop_back();
  }
}

}  // namespace engine
