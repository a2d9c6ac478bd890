#pragma once
/*
 * EngineSound: the kit's component. It synthesises an engine (EngineSynth)
 * from the inputs the game writes into its public fields every frame and
 * plays it as a stream on the AudioSource of its object (added in its
 * creation call when the object has none: positional for the exterior
 * sound, 2D for the interior one), so volume, distance and voices work as for
 * any sound. Enabled, it plays; disabled, it is silent. Synthesis runs when
 * the backend asks for samples (in the audio system's frame), reading the
 * fields as they are then; nothing is allocated per buffer.
 *
 * The voice (cylinders, firing order, banks, exhaust resonance, interior) is
 * authored; a change of it takes effect at the next enable. A voice that had
 * to be mended is reported once by an error line naming the object.
 *
 * `listener` is the listener the sound is meant for: when set, enabling the
 * component enables that listener if it is not (the bridge hands it the main
 * camera's).
 */
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "kits/enginesound/EngineSynth.h"

namespace engine {
template <>
struct EnumNames<enginesound::OffloadMode> {
  static constexpr std::string_view list[] = {"Prerecorded", "Simulated"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine

namespace engine {
class AudioSource;
}

namespace engine::enginesound {

using Offload = OffloadMode;

class EngineSound final : public Behaviour, public AudioStream {
 public:
  // --- Live inputs ---
  float rpm = 0.0f;
  float maxRpm = 7000.0f;
  bool throttle = false;
  bool shifting = false;
  bool reversing = false;
  float speedKmh = 0.0f;
  float topSpeedKmh = 300.0f;
  Ref<AudioListener> listener;
  float aggressiveness = 0.5f;  ///< 0..1
  OffloadMode offload = OffloadMode::Prerecorded;

  // --- Voice ---
  int cylinders = 4;
  std::vector<int> firingOrder;  ///< 1-based; empty: the usual order
  std::vector<int> banks;        ///< per cylinder 0/1; empty: inline
  float exhaustHz = 140.0f;
  bool interior = false;
  float volume = 1.0f;  ///< The source's volume, set on enable.

  const EngineSynth& Synth() const { return mSynth; }
  AudioSource* Source() const;
  /// Samples rendered since the component was made.
  int64_t FramesRendered() const { return mFrames; }

  void Render(float* out, int frames, int sampleRate) override;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("rpm", &EngineSound::rpm)
        .Field("maxRpm", &EngineSound::maxRpm)
        .Field("throttle", &EngineSound::throttle)
        .Field("shifting", &EngineSound::shifting)
        .Field("reversing", &EngineSound::reversing)
        .Field("speedKmh", &EngineSound::speedKmh)
        .Field("topSpeedKmh", &EngineSound::topSpeedKmh)
        .Field("listener", &EngineSound::listener)
        .Field("aggressiveness", &EngineSound::aggressiveness)
        .Field("offload", &EngineSound::offload)
        .Field("cylinders", &EngineSound::cylinders)
        .Field("firingOrder", &EngineSound::firingOrder)
        .Field("banks", &EngineSound::banks)
        .Field("exhaustHz", &EngineSound::exhaustHz)
        .Field("interior", &EngineSound::interior)
        .Field("volume", &EngineSound::volume);
  }

 private:
  void ConfigureSynth(int sampleRate);
  EngineSynth mSynth;
  Ref<AudioSource> mSource;
  int mConfiguredRate = 0;
  bool mReported = false;
  int64_t mFrames = 0;
};

}  // namespace engine::enginesound
