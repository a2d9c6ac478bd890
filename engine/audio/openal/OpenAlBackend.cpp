#include "engine/audio/openal/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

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
}  // namespace

OpenAlBackend::OpenAlBackend() : mDevice(std::make_unique<Device>()) {}

OpenAlBackend::~OpenAlBackend() {
  if (!mDevice) return;
  if (mDevice->context) {
    alcMakeContextCurrent(mDevice->context);
    for (Voice& v : mVoices) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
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
  b->mDevice->context = alcCreateContext(b->mDevice->device, nullptr);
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
  // HRTF off so a centred sound reaches both channels with plain panning gains.
  std::vector<ALCint> attrs = {ALC_FREQUENCY, sampleRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
  if (alcIsExtensionPresent(b->mDevice->device, "ALC_SOFT_HRTF")) {
    attrs.push_back(ALC_HRTF_SOFT);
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
  mSampleRate = rate;
  // Gains come from the audio system; OpenAL keeps only panning and Doppler.
  alDistanceModel(AL_NONE);
  alDopplerFactor(1.0f);
  alSpeedOfSound(343.3f);
  alListenerf(AL_GAIN, 1.0f);
  alGetError();
  for (int i = 0; i < cMaxVoices; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    mVoices.push_back(Voice{source});
  }
  if (mVoices.empty()) {
    Log::Error("Audio: the OpenAL device \"{0}\" gave no sources", mDeviceName);
    return false;
  }
  return true;
}

void OpenAlBackend::MakeCurrent() const {
  if (alcGetCurrentContext() != mDevice->context) alcMakeContextCurrent(mDevice->context);
}

void OpenAlBackend::RenderSamples(float* out, int frames) {
  if (frames <= 0 || !out) return;
  if (!mLoopback) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  MakeCurrent();
  mDevice->renderSamples(mDevice->device, out, frames);
}

AudioBufferId OpenAlBackend::CreateBuffer(const AudioClipData& data) {
  if (data.Frames() == 0) return 0;
  MakeCurrent();
  // 16-bit PCM is in every OpenAL implementation; the float format is an extension.
  std::vector<int16_t> pcm(data.samples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(data.samples[i], -1.0f, 1.0f) * 32767.0f));
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), data.sampleRate);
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
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
  alGetError();
}

void OpenAlBackend::Apply(Voice& v, const VoiceParams& params) {
  ALfloat pos[3], vel[3];
  ToAl(params.direction, pos);
  ToAl(params.velocity, vel);
  alSourcefv(v.source, AL_POSITION, pos);
  alSourcefv(v.source, AL_VELOCITY, vel);
  alSourcef(v.source, AL_GAIN, std::isfinite(params.gain) ? std::clamp(params.gain, 0.0f, 1.0f) : 0.0f);
  alSourcei(v.source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  const bool hold = !(params.pitch > 0.0f);
  if (!hold) alSourcef(v.source, AL_PITCH, std::min(params.pitch, 1e4f));
  if (hold != v.held && v.active) {
    v.held = hold;
    if (!v.paused) {
      if (hold) alSourcePause(v.source);
      else Play(v);
    }
  }
  v.held = hold;
}

void OpenAlBackend::Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) {
  if (!Valid(voice)) return;
  MakeCurrent();
  Voice& v = mVoices[static_cast<size_t>(voice)];
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  if (alGetError() != AL_NO_ERROR || buffer == 0) {
    v.active = false;
    return;
  }
  v.active = false;  // Apply() must not start the source before the offset is set.
  v.paused = false;
  Apply(v, params);
  alSourcef(v.source, AL_SEC_OFFSET, std::max(offset, 0.0f));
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
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  v.active = v.paused = v.held = v.devicePaused = false;
}

void OpenAlBackend::SetPaused(int voice, bool paused) {
  if (!Valid(voice)) return;
  Voice& v = mVoices[static_cast<size_t>(voice)];
  if (!v.active || v.paused == paused) return;
  MakeCurrent();
  v.paused = paused;
  if (v.held) return;
  if (paused) alSourcePause(v.source);
  else Play(v);
}

void OpenAlBackend::Play(Voice& v) {
  // While the device is paused by pausing sources, a source started now stays
  // paused and plays with the others on resume (a paused source is Playing to State()).
  if (mSourcesPausedForDevice) {
    alSourcePlay(v.source);
    alSourcePause(v.source);
    v.devicePaused = true;
    return;
  }
  alSourcePlay(v.source);
}

void OpenAlBackend::SetDevicePaused(bool paused) {
  if (paused == mDevicePaused) return;
  mDevicePaused = paused;
  MakeCurrent();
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
    if (paused) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      v.devicePaused = v.active && state == AL_PLAYING;  // a finished source is not restarted later
      if (v.devicePaused) alSourcePause(v.source);
    } else if (v.devicePaused) {
      v.devicePaused = false;
      if (v.active && !v.paused && !v.held) alSourcePlay(v.source);
    }
  }
  alGetError();
}

VoiceState OpenAlBackend::State(int voice) const {
  if (!Valid(voice)) return VoiceState::Stopped;
  const Voice& v = mVoices[static_cast<size_t>(voice)];
  if (!v.active) return VoiceState::Stopped;
  if (v.paused) return VoiceState::Paused;
  if (v.held) return VoiceState::Playing;
  MakeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED ? VoiceState::Playing : VoiceState::Stopped;
}

float OpenAlBackend::Offset(int voice) const {
  if (State(voice) == VoiceState::Stopped) return 0.0f;
  ALfloat seconds = 0.0f;
  alGetSourcef(mVoices[static_cast<size_t>(voice)].source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlBackend::Seek(int voice, float offset) {
  if (!Valid(voice) || !mVoices[static_cast<size_t>(voice)].active) return;
  MakeCurrent();
  alSourcef(mVoices[static_cast<size_t>(voice)].source, AL_SEC_OFFSET, std::max(offset, 0.0f));
  alGetError();
}

}  // namespace engine
