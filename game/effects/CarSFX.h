#pragma once
/*
 * A car's power-train sounds on top of VehicleSFX: the engine note from up to
 * three looped recordings (low, medium, high engine speed) that cross-fade
 * and change pitch with the engine speed, the start and stop sounds, the
 * turbo whistle and blow-off, the boost loop, exhaust backfires and the wind
 * heard by the driver at speed.
 *
 * It reads the CarController's public state (EngineIsOn, EngineRPM,
 * MinRPM/MaxRPM, CurrentTurbo, CurrentAcceleration, InChangeGear, InBoost)
 * every frame through VehicleSFX's UpdateAction, and listens to the car's
 * OnStartEngineAction, OnStopEngineAction and BackFireAction.
 *
 * Engine cross-fade: r = (EngineRPM - MinRPM) / (MaxRPM - MinRPM) in 0..1;
 * recording i owns the band up to EngineSourcesRanges[i] (0.3, 0.6, 1 with
 * three recordings; 0.3, 1 with two), fades in over the 0.2 below its band
 * and out over the 0.3 above it. Every recording plays at the pitch
 * lerp(MinEnginePitch, MaxEnginePitch, r); with the engine off the lowest
 * one runs down towards lerp(0, MinEnginePitch, EngineRPM / MinRPM) at no
 * more than 1 per second and the others stop.
 */
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/effects/VehicleSFX.h"

namespace Rovan {

class CarController;

class CarSFX : public VehicleSFX {
 public:
  /// The car, set at start; null before or when the vehicle is not a car.
  CarController* Car() const;
  /// Upper end of each engine recording's band in normalised engine speed.
  const std::vector<float>& EngineSourcesRanges() const { return mEngineSourcesRanges; }
  /// The engine sources' pitch at normalised engine speed r (0 at MinRPM, 1 at MaxRPM), engine on.
  float EnginePitchAt(float r) const { return MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * r; }
  /// One source per engine recording in use, low to high.
  const std::vector<engine::Ref<engine::AudioSource>>& EngineSources() const { return mEngineSources; }

  /// Cross-fade weight 0..1 of recording `index` at normalised engine speed r
  /// for the band table `ranges` (upper ends, ascending).
  static float EngineSourceVolume(std::span<const float> ranges, size_t index, float r);

  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    VehicleSFX::Reflect(b);
    b.Field("EngineSourceRef", &CarSFX::EngineSourceRef);
    b.Field("StartEngineClip", &CarSFX::StartEngineClip);
    b.Field("StopEngineClip", &CarSFX::StopEngineClip);
    b.Field("LowEngineClip", &CarSFX::LowEngineClip);
    b.Field("MediumEngineClip", &CarSFX::MediumEngineClip);
    b.Field("HighEngineClip", &CarSFX::HighEngineClip);
    b.Field("MinEnginePitch", &CarSFX::MinEnginePitch);
    b.Field("MaxEnginePitch", &CarSFX::MaxEnginePitch);
    b.Field("TurboSource", &CarSFX::TurboSource);
    b.Field("TurboBlowOffClip", &CarSFX::TurboBlowOffClip);
    b.Field("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume);
    b.Field("MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds);
    b.Field("MaxTurboVolume", &CarSFX::MaxTurboVolume);
    b.Field("MinTurboPith", &CarSFX::MinTurboPith);
    b.Field("MaxTurboPith", &CarSFX::MaxTurboPith);
    b.Field("BoostSource", &CarSFX::BoostSource);
    b.Field("BackFireClips", &CarSFX::BackFireClips);
    b.Field("SpeedWindSource", &CarSFX::SpeedWindSource);
    b.Field("WindSoundStartSpeed", &CarSFX::WindSoundStartSpeed);
    b.Field("WindSoundMaxSpeed", &CarSFX::WindSoundMaxSpeed);
    b.Field("WindSoundStartPitch", &CarSFX::WindSoundStartPitch);
    b.Field("WindSoundMaxPitch", &CarSFX::WindSoundMaxPitch);
  }

  static constexpr const char* cEngineSourceName = "Engine source ({0})";

 private:
  void SetUpEngineSources();
  void UpdateEngine();
  void UpdateTurbo();
  void UpdateBoost();
  void UpdateWind();
  void PlayStartSound();
  void PlayStopSound();
  void PlayBackfire();

  // --- Settings (authored) ---
  /// Template engine source; copied once per engine recording.
  engine::Ref<engine::AudioSource> EngineSourceRef;
  engine::Ref<engine::AudioClip> StartEngineClip;
  engine::Ref<engine::AudioClip> StopEngineClip;
  engine::Ref<engine::AudioClip> LowEngineClip;
  engine::Ref<engine::AudioClip> MediumEngineClip;
  engine::Ref<engine::AudioClip> HighEngineClip;
  /// Engine pitch at MinRPM and at MaxRPM.
  float MinEnginePitch = 0.5f;
  float MaxEnginePitch = 1.5f;
  /// Looped turbo whistle.
  engine::Ref<engine::AudioSource> TurboSource;
  engine::Ref<engine::AudioClip> TurboBlowOffClip;
  /// Blow-off volume at full turbo pressure.
  float MaxBlowOffVolume = 0.5f;
  /// Blow-off cool-down (s of real time).
  float MinTimeBetweenBlowOffSounds = 1.0f;
  /// Whistle volume at full turbo pressure.
  float MaxTurboVolume = 0.5f;
  float MinTurboPith = 0.5f;
  float MaxTurboPith = 1.5f;
  /// Looped boost sound.
  engine::Ref<engine::AudioSource> BoostSource;
  std::vector<engine::Ref<engine::AudioClip>> BackFireClips;
  /// Looped wind noise, for the player's car only.
  engine::Ref<engine::AudioSource> SpeedWindSource;
  /// CurrentSpeed (m/s) at which the wind becomes audible, and of full volume.
  float WindSoundStartSpeed = 20.0f;
  float WindSoundMaxSpeed = 100.0f;
  float WindSoundStartPitch = 0.4f;
  float WindSoundMaxPitch = 1.5f;

  // --- Run-time state ---
  engine::Ref<CarController> mCar;
  /// Real time (s) of the last blow-off.
  double mLastBlowOffTime = -1.0e9;
  std::vector<float> mEngineSourcesRanges{1.0f};
  std::vector<engine::Ref<engine::AudioSource>> mEngineSources;
};

}  // namespace Rovan
