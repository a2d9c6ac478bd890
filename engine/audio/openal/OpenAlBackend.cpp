#include "engine/audio/openal/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

// Defined here so that the header needs no OpenAL includes. The function pointer stays null on a
// playback device.
struct OpenAlBackend::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

namespace {
// OpenAL is right-handed with -z ahead; the engine is left-handed with +z ahead.
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = std::isfinite(v.x) ? v.x : 0.0f;
  out[1] = std::isfinite(v.y) ? v.y : 0.0f;
  out[2] = std::isfinite(v.z) ? -v.z : 0.0f;
}

// A playback device mixes on its own thread in updates of about 20 ms: a new
// source's first mix may come that late, so its gain waits this long.
constexpr float cDeviceFadeInWait = 0.03f;
// Queued stream audio on a playback device: refilled once per frame, it must
// outlast a 30 fps frame plus the device's update.
constexpr float cDeviceStreamBufferSeconds = 0.025f;

ALint SourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}
}  // namespace

OpenAlBackend::OpenAlBackend() : mDevice(std::make_unique<Device>()) {}

OpenAlBackend::~OpenAlBackend() {
  if (!mDevice) return;
  if (mDevice->context) {
    alcMakeContextCurrent(mDevice->context);
    for (Slot& s : mSlots) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      alDeleteSources(1, &s.source);
      if (s.hasBuffers) alDeleteBuffers(cStreamBuffers, s.buffers.data());
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mDevice->context);
  }
  if (mDevice->device) alcCloseDevice(mDevice->device);
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(const char* deviceName) {
  std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
  b->mDevice->device = alcOpenDevice(deviceName);
  if (!b->mDevice->device) return nullptr;
  // OpenAL Soft's output limiter keeps a sound card's mix out of clipping.
  std::vector<ALCint> attrs;
  if (alcIsExtensionPresent(b->mDevice->device, "ALC_SOFT_output_limiter")) {
    attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
    attrs.push_back(ALC_TRUE);
  }
  attrs.push_back(0);
  b->mDevice->context = alcCreateContext(b->mDevice->device, attrs.data());
  if (!b->mDevice->context) {
    Log::Error("Audio: the OpenAL device opened but refused a context");
    return nullptr;
  }
  if (!b->Init()) return nullptr;
  return b;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !isFormatSupported || !renderSamples) return nullptr;

  std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
  b->mDevice->device = openLoopback(nullptr);
  if (!b->mDevice->device) return nullptr;
  if (!isFormatSupported(b->mDevice->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) return nullptr;
  // HRTF off so a centred sound reaches both channels with plain panning gains;
  // OpenAL's own output limiter off: the master bus limits.
  std::vector<ALCint> attrs = {ALC_FREQUENCY, sampleRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
  if (alcIsExtensionPresent(b->mDevice->device, "ALC_SOFT_HRTF")) {
    attrs.push_back(ALC_HRTF_SOFT);
    attrs.push_back(ALC_FALSE);
  }
  if (alcIsExtensionPresent(b->mDevice->device, "ALC_SOFT_output_limiter")) {
    attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
    attrs.push_back(ALC_FALSE);
  }
  attrs.push_back(0);
  b->mDevice->context = alcCreateContext(b->mDevice->device, attrs.data());
  if (!b->mDevice->context) return nullptr;
  b->mDevice->renderSamples = renderSamples;
  b->mLoopback = true;
  if (!b->Init()) return nullptr;
  return b;
}

bool OpenAlBackend::Init() {
  alcMakeContextCurrent(mDevice->context);
  const ALCchar* name = alcGetString(mDevice->device, ALC_DEVICE_SPECIFIER);
  mDeviceName = name ? name : "";
  ALCint rate = 0;
  alcGetIntegerv(mDevice->device, ALC_FREQUENCY, 1, &rate);
  mSampleRate = rate > 0 ? rate : 48000;
  mStreamFrames = mLoopback ? cBlockFrames
                            : std::max(cBlockFrames, static_cast<int>(cDeviceStreamBufferSeconds * mSampleRate));
  mStreamFloat.assign(static_cast<size_t>(mStreamFrames), 0.0f);
  mStreamPcm.assign(static_cast<size_t>(mStreamFrames), 0);
  mMix.assign(static_cast<size_t>(cBlockFrames) * 2, 0.0f);
  mBus.Configure(mSampleRate, mBus.GetSettings());
  // Gains come from the audio system; OpenAL keeps only panning and Doppler.
  alDistanceModel(AL_NONE);
  alDopplerFactor(1.0f);
  alSpeedOfSound(343.3f);
  // The loopback mix takes the master bus's headroom in the bus; a playback
  // device takes it here, with OpenAL Soft's own output limiter after it.
  alListenerf(AL_GAIN, mLoopback ? 1.0f : mBus.GetSettings().gain);
  alGetError();
  for (int i = 0; i < cMaxVoices + cTailSources; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    mSlots.push_back(Slot{source});
  }
  if (mSlots.empty()) {
    Log::Error("Audio: the OpenAL device \"{0}\" gave no sources", mDeviceName);
    return false;
  }
  // A device short of sources keeps a quarter of them for tails.
  const int slots = static_cast<int>(mSlots.size());
  const int voices = slots >= cMaxVoices + cTailSources ? cMaxVoices : std::max(1, slots - slots / 4);
  mVoices.assign(static_cast<size_t>(voices), Voice{});
  mFreeSlots.reserve(mSlots.size());
  for (int i = slots - 1; i >= 0; --i) mFreeSlots.push_back(i);
  mTails.reserve(mSlots.size());
  return true;
}

void OpenAlBackend::MakeCurrent() const {
  if (alcGetCurrentContext() != mDevice->context) alcMakeContextCurrent(mDevice->context);
}

// --- Slots and tails ---------------------------------------------------------

void OpenAlBackend::ReleaseSlot(int slot) {
  const ALuint source = mSlots[static_cast<size_t>(slot)].source;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);  // also empties a stream's queue
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcef(source, AL_GAIN, 1.0f);
  mFreeSlots.push_back(slot);
}

void OpenAlBackend::RetireToTail(int slot) {
  const ALuint source = mSlots[static_cast<size_t>(slot)].source;
  // Only a sounding source fades; a paused or finished one is already silent.
  if (mDevicePaused || SourceState(source) != AL_PLAYING) {
    ReleaseSlot(slot);
    return;
  }
  mTails.push_back(Tail{slot, cDeviceFadeInWait, false});
}

void OpenAlBackend::FinishTail(size_t index) {
  ReleaseSlot(mTails[index].slot);
  mTails[index] = mTails.back();
  mTails.pop_back();
}

bool OpenAlBackend::TakeFreshSlot(Voice& v) {
  if (v.slot >= 0) {
    RetireToTail(v.slot);
    v.slot = -1;
  }
  if (mFreeSlots.empty() && !mTails.empty()) FinishTail(0);  // cut the oldest tail short
  if (mFreeSlots.empty()) return false;
  v.slot = mFreeSlots.back();
  mFreeSlots.pop_back();
  return true;
}

void OpenAlBackend::AfterMix(float seconds) {
  for (size_t i = 0; i < mTails.size();) {
    Tail& t = mTails[i];
    t.secondsLeft -= seconds;
    // Loopback: every tail now waiting began before the mix that just ran.
    if (mLoopback || t.secondsLeft <= 0.0f) {
      if (t.fading) {
        FinishTail(i);
        continue;
      }
      t.fading = true;
      t.secondsLeft = cTailSeconds;
      alSourcef(mSlots[static_cast<size_t>(t.slot)].source, AL_GAIN, 0.0f);
    }
    ++i;
  }
  for (Voice& v : mVoices) {
    if (!v.fadeIn || !v.active || v.slot < 0) continue;
    const ALuint source = SourceOf(v);
    if (SourceState(source) != AL_PLAYING) continue;  // held or paused: its first mix is still to come
    if (!mLoopback) {
      v.fadeInWait -= seconds;
      if (v.fadeInWait > 0.0f) continue;
    }
    v.fadeIn = false;
    alSourcef(source, AL_GAIN, v.gain);
  }
}

// --- Streams -----------------------------------------------------------------

void OpenAlBackend::FillStreamBuffer(Voice& v, uint32_t buffer) {
  std::fill(mStreamFloat.begin(), mStreamFloat.end(), 0.0f);
  if (v.stream) v.stream->Render(mStreamFloat.data(), mStreamFrames, mSampleRate);
  for (size_t i = 0; i < mStreamPcm.size(); ++i) {
    const float s = std::isfinite(mStreamFloat[i]) ? std::clamp(mStreamFloat[i], -1.0f, 1.0f) : 0.0f;
    mStreamPcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
  }
  alBufferData(buffer, AL_FORMAT_MONO16, mStreamPcm.data(), static_cast<ALsizei>(mStreamPcm.size() * sizeof(int16_t)),
               mSampleRate);
}

void OpenAlBackend::RefillStreams() {
  for (Voice& v : mVoices) {
    if (!v.stream || !v.active || v.slot < 0 || v.paused || v.held || mDevicePaused) continue;
    const ALuint source = SourceOf(v);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      FillStreamBuffer(v, buffer);
      alSourceQueueBuffers(source, 1, &buffer);
    }
    if (SourceState(source) == AL_STOPPED) {
      // The queue ran dry (a frame longer than the queue): play on from the refilled buffers.
      ++mUnderruns;
      alSourcePlay(source);
    }
  }
  alGetError();
}

void OpenAlBackend::StartStream(int voice, AudioStream& stream, const VoiceParams& params) {
  if (!Valid(voice)) return;
  MakeCurrent();
  Voice& v = mVoices[static_cast<size_t>(voice)];
  v.active = false;
  v.stream = nullptr;
  if (!TakeFreshSlot(v)) return;
  Slot& slot = mSlots[static_cast<size_t>(v.slot)];
  if (!slot.hasBuffers) {
    alGetError();
    alGenBuffers(cStreamBuffers, slot.buffers.data());
    if (alGetError() != AL_NO_ERROR) {
      Log::Error("Audio: OpenAL refused the buffers of a stream");
      ReleaseSlot(v.slot);
      v.slot = -1;
      return;
    }
    slot.hasBuffers = true;
  }
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  // A looping source would replay its queue forever and never hand a buffer back.
  alSourcei(slot.source, AL_LOOPING, AL_FALSE);
  v.stream = &stream;
  for (ALuint b : slot.buffers) FillStreamBuffer(v, b);
  alSourceQueueBuffers(slot.source, cStreamBuffers, slot.buffers.data());
  v.paused = false;
  v.held = false;
  v.fadeIn = true;
  v.fadeInWait = cDeviceFadeInWait;
  VoiceParams p = params;
  p.loop = false;  // a queue must not loop
  Apply(v, p);
  if (!v.held) Play(v);
  v.active = true;
  alGetError();
}

// --- Rendering ---------------------------------------------------------------

void OpenAlBackend::RenderSamples(float* out, int frames) {
  if (frames <= 0 || !out) return;
  if (!mLoopback) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  MakeCurrent();
  while (frames > 0) {
    const int n = std::min(frames, cBlockFrames);
    RefillStreams();
    mDevice->renderSamples(mDevice->device, out, n);
    AfterMix(static_cast<float>(n) / static_cast<float>(mSampleRate));
    out += 2 * n;
    frames -= n;
  }
}

void OpenAlBackend::SetMixSink(MixSink* sink) {
  mSink = mLoopback ? sink : nullptr;
  mSinkClock = 0.0;
  mSinkFrames = 0;
}

void OpenAlBackend::Advance(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0.0f) realSeconds = 0.0f;
  if (!mLoopback) {
    MakeCurrent();
    RefillStreams();
    AfterMix(realSeconds);
    return;
  }
  if (!mSink) return;
  // Exactly the frames of the time given so far: no drift against the caller's clock.
  mSinkClock += realSeconds;
  const int64_t target = static_cast<int64_t>(std::llround(mSinkClock * mSampleRate));
  while (mSinkFrames < target) {
    const int n = static_cast<int>(std::min<int64_t>(target - mSinkFrames, cBlockFrames));
    RenderSamples(mMix.data(), n);
    mBus.Process(mMix.data(), n);
    mSink->Write(mMix.data(), n);
    mSinkFrames += n;
  }
}

// --- Buffers -----------------------------------------------------------------

AudioBufferId OpenAlBackend::CreateBuffer(const AudioClipData& data) {
  // 0 is the id for no buffer, and Start() leaves a voice inactive when given it.
  if (data.Frames() == 0) return 0;
  MakeCurrent();
  // 16-bit PCM is in every OpenAL implementation; the float format is an extension.
  std::vector<int16_t> pcm(data.samples.size());
  // Clamping comes before scaling, since a sample beyond full scale would not fit 16 bits. 0.5
  // becomes 16383.5 and rounds to 16384; -1 becomes -32767.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(data.samples[i], -1.0f, 1.0f) * 32767.0f));
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), data.sampleRate);
  // One check covers both generating and filling the buffer, because OpenAL keeps the first error
  // until it is read.
  if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
    Log::Error("Audio: OpenAL refused a buffer of {0} frames at {1} Hz (AL error {2})", data.Frames(), data.sampleRate,
               static_cast<int>(err));
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

void OpenAlBackend::DestroyBuffer(AudioBufferId buffer) {
  if (buffer == 0) return;
  MakeCurrent();
  // A tail still fading on this buffer goes first.
  for (size_t i = 0; i < mTails.size();) {
    ALint current = 0;
    alGetSourcei(mSlots[static_cast<size_t>(mTails[i].slot)].source, AL_BUFFER, &current);
    if (static_cast<AudioBufferId>(current) == buffer) {
      FinishTail(i);
      continue;
    }
    ++i;
  }
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
  alGetError();
}

// --- Voices ------------------------------------------------------------------

void OpenAlBackend::Apply(Voice& v, const VoiceParams& params) {
  const ALuint source = SourceOf(v);
  if (source == 0) return;
  ALfloat pos[3], vel[3];
  ToAl(params.direction, pos);
  ToAl(params.velocity, vel);
  alSourcefv(source, AL_POSITION, pos);
  alSourcefv(source, AL_VELOCITY, vel);
  v.gain = std::isfinite(params.gain) ? std::clamp(params.gain, 0.0f, 1.0f) : 0.0f;
  alSourcef(source, AL_GAIN, v.fadeIn ? 0.0f : v.gain);
  if (!v.stream) alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  const bool hold = !(params.pitch > 0.0f);
  if (!hold) alSourcef(source, AL_PITCH, std::min(params.pitch, 1e4f));
  if (hold != v.held && v.active) {
    v.held = hold;
    if (!v.paused) {
      if (hold) alSourcePause(source);
      else Play(v);
    }
  }
  v.held = hold;
}

void OpenAlBackend::Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) {
  if (!Valid(voice)) return;
  MakeCurrent();
  Voice& v = mVoices[static_cast<size_t>(voice)];
  v.active = false;  // Apply() must not start the source before the offset is set.
  v.stream = nullptr;
  if (!TakeFreshSlot(v)) return;
  const ALuint source = SourceOf(v);
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  if (alGetError() != AL_NO_ERROR || buffer == 0) {
    ReleaseSlot(v.slot);
    v.slot = -1;
    return;
  }
  v.paused = false;
  // A loop enters from silence; a one-shot carries its own attack.
  v.fadeIn = params.loop;
  v.fadeInWait = cDeviceFadeInWait;
  Apply(v, params);
  alSourcef(source, AL_SEC_OFFSET, std::max(offset, 0.0f));
  // A source that starts held is left in the initial state; the offset applies when it plays.
  if (!v.held) Play(v);
  v.active = true;
}

void OpenAlBackend::SetParams(int voice, const VoiceParams& params) {
  if (!Valid(voice)) return;
  MakeCurrent();
  Apply(mVoices[static_cast<size_t>(voice)], params);
}

void OpenAlBackend::Stop(int voice) {
  if (!Valid(voice)) return;
  MakeCurrent();
  Voice& v = mVoices[static_cast<size_t>(voice)];
  if (v.slot >= 0) {
    if (v.paused || v.held) ReleaseSlot(v.slot);
    else RetireToTail(v.slot);
  }
  v.slot = -1;
  v.stream = nullptr;
  v.active = v.paused = v.held = v.devicePaused = v.fadeIn = false;
}

void OpenAlBackend::SetPaused(int voice, bool paused) {
  if (!Valid(voice)) return;
  Voice& v = mVoices[static_cast<size_t>(voice)];
  if (!v.active || v.paused == paused) return;
  MakeCurrent();
  v.paused = paused;
  if (v.held) return;
  if (paused) alSourcePause(SourceOf(v));
  else Play(v);
}

void OpenAlBackend::Play(Voice& v) {
  const ALuint source = SourceOf(v);
  // While the device is paused by pausing sources, a source started now stays
  // paused and plays with the others on resume (a paused source is Playing to State()).
  if (mSourcesPausedForDevice) {
    alSourcePlay(source);
    alSourcePause(source);
    v.devicePaused = true;
    return;
  }
  alSourcePlay(source);
}

void OpenAlBackend::SetDevicePaused(bool paused) {
  if (paused == mDevicePaused) return;
  mDevicePaused = paused;
  MakeCurrent();
  while (!mTails.empty()) FinishTail(mTails.size() - 1);
  if (!mLoopback && alcIsExtensionPresent(mDevice->device, "ALC_SOFT_pause_device")) {
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(mDevice->device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(mDevice->device, "alcDeviceResumeSOFT"));
    if (pause && resume) {
      if (paused) pause(mDevice->device);
      else resume(mDevice->device);
      return;
    }
  }
  // Without the extension (and on a loopback device, which mixes only when
  // asked) the sounding sources themselves pause.
  mSourcesPausedForDevice = paused;
  for (Voice& v : mVoices) {
    const ALuint source = SourceOf(v);
    if (source == 0) continue;
    if (paused) {
      v.devicePaused = v.active && SourceState(source) == AL_PLAYING;  // a finished source is not restarted later
      if (v.devicePaused) alSourcePause(source);
    } else if (v.devicePaused) {
      v.devicePaused = false;
      if (v.active && !v.paused && !v.held) alSourcePlay(source);
    }
  }
  alGetError();
}

VoiceState OpenAlBackend::State(int voice) const {
  if (!Valid(voice)) return VoiceState::Stopped;
  const Voice& v = mVoices[static_cast<size_t>(voice)];
  if (!v.active || v.slot < 0) return VoiceState::Stopped;
  if (v.paused) return VoiceState::Paused;
  if (v.held || v.stream) return VoiceState::Playing;
  MakeCurrent();
  const ALint state = SourceState(SourceOf(v));
  return state == AL_PLAYING || state == AL_PAUSED ? VoiceState::Playing : VoiceState::Stopped;
}

float OpenAlBackend::Offset(int voice) const {
  if (State(voice) == VoiceState::Stopped) return 0.0f;
  const Voice& v = mVoices[static_cast<size_t>(voice)];
  if (v.stream) return 0.0f;
  ALfloat seconds = 0.0f;
  alGetSourcef(SourceOf(v), AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlBackend::Seek(int voice, float offset) {
  if (!Valid(voice)) return;
  const Voice& v = mVoices[static_cast<size_t>(voice)];
  if (!v.active || v.stream || v.slot < 0) return;
  MakeCurrent();
  alSourcef(SourceOf(v), AL_SEC_OFFSET, std::max(offset, 0.0f));
  alGetError();
}

}  // namespace engine
