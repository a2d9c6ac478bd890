/*
 * Plays a synthesised engine through an AudioSource by acting as that source's stream. The
 * component owns the synth, configures it in OnEnable() before playback starts, and hands it the
 * public fields each time Render() is asked for a buffer. OnDisable() only stops the source; the
 * stream stays attached until OnDestroy().
 */
#include "kits/enginesound/EngineSound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine::enginesound {

AudioSource* EngineSound::Source() const { return mSource.Live(); }

void EngineSound::OnCreate() {
  AudioSource* s = GetComponent<AudioSource>();
  if (!s) {
    // Only a source added here gets these settings; one already on the object keeps its own.
    // Playing on creation is off because OnEnable() starts the sound once the synth is configured.
    s = &Owner().AddComponent<AudioSource>();
    s->SetPlayOnCreation(false);
    s->SetSpatialBlend(interior ? 0.0f : 1.0f);
    s->SetMinDistance(4.0f);
    s->SetMaxDistance(300.0f);
    s->SetPriority(64);
  }
  mSource.Reset(s);
}

void EngineSound::ConfigureSynth(int sampleRate) {
  EngineVoice v;
  v.cylinders = cylinders;
  v.firingOrder = firingOrder;
  v.banks = banks;
  v.exhaustHz = exhaustHz;
  v.interior = interior;
  // The seed comes from the object's name, so objects with equal names get the same cylinder
  // strengths.
  v.seed = static_cast<uint32_t>(std::hash<std::string>{}(Owner().Name()));
  const bool ok = mSynth.Configure(v, sampleRate);
  if (!ok && !mReported) {
    mReported = true;
    Log::Error("[{0}] EngineSound: the engine voice is not valid (cylinders {1}, firing order of {2}, banks of {3}, "
               "exhaust {4} Hz); it sounds with the usual values instead",
               Owner().Name(), cylinders, firingOrder.size(), banks.size(), exhaustHz);
  }
  mConfiguredRate = mSynth.SampleRate();
}

void EngineSound::OnEnable() {
  // The rate is known once a backend asks; 48 kHz until then.
  ConfigureSynth(mConfiguredRate > 0 ? mConfiguredRate : 48000);
  if (AudioListener* l = listener.Live(); l && !l->Enabled()) l->SetEnabled(true);
  AudioSource* s = mSource.Live();
  if (!s) return;
  // std::clamp would let NaN through, so a volume that is not finite becomes 1.
  s->SetVolume(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f);
  s->SetStream(this);
  s->Play();
}

void EngineSound::OnDisable() {
  if (AudioSource* s = mSource.Live()) s->Stop();
}

void EngineSound::OnDestroy() {
  // The source was given a pointer to this component, so it is cleared before the component goes.
  if (AudioSource* s = mSource.Live()) s->SetStream(nullptr);
}

void EngineSound::Render(float* out, int frames, int sampleRate) {
  if (sampleRate != mConfiguredRate) ConfigureSynth(sampleRate);  // once, when a device of another rate asks
  EngineInputs in;
  in.rpm = rpm;
  in.maxRpm = maxRpm;
  in.throttle = throttle;
  in.shifting = shifting;
  in.reversing = reversing;
  in.speedKmh = speedKmh;
  in.topSpeedKmh = topSpeedKmh;
  in.aggressiveness = aggressiveness;
  in.offload = offload;
  mSynth.SetInputs(in);
  mSynth.Render(out, frames);
  mFrames += frames;
}

}  // namespace engine::enginesound
