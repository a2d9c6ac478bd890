#pragma once
/*
 * The sounds every vehicle makes apart from its engine: tyres rolling and
 * skidding per kind of ground, suspension knocks, impacts and scraping chosen
 * by the other object's layer and the contact's strength, and breaking
 * glass. Lives on a child object of the vehicle (the "Sounds" object of the
 * generated cars) and finds its VehicleController among its ancestors.
 * CarSFX derives from it for the engine sounds.
 *
 * Who calls it: the frame loop (start, every frame, every fixed step); the
 * vehicle's CollisionAction / CollisionStayAction; the player rig
 * (AddStudioListiner / RemoveStudioListiner when it binds and releases the
 * car); breaking windows (PlayGlassShards).
 *
 * Per-frame work runs through UpdateAction, to which each sound family
 * subscribes at start when its source is set and active; a family whose
 * source is missing stays silent. The tyre and scraping sources are made
 * lazily, one per ground type and one per scraping clip, and live with the
 * component. Nothing allocates per frame once they exist.
 *
 * Tyre volume follows clamp01(speed / 30 m/s), with speeds below 0.1 m/s
 * taken as standing (0) so that a parked car's tyre sources stop. A looped
 * source that should sound but lost its voice to the voice cap waits
 * cVoiceRetryTime before taking one back (KeepSounding).
 *
 * Times: impacts and scraping use game time, suspension knocks time since
 * the level was loaded, glass real time. Strengths are speeds (m/s);
 * volumes 0..1.
 */
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/damage/IGlassShardsSound.h"
#include "game/effects/ColissionEvent.h"
#include "game/effects/FrictionSoundData.h"
#include "game/effects/GroundSound.h"
#include "game/vehicle/GroundType.h"

namespace engine {
struct Collision;
}

namespace Rovan {

class VehicleController;

class VehicleSFX : public engine::Behaviour, public IGlassShardsSound {
 public:
  using GlassShardsType = Rovan::GlassShardsType;

  /// Source for one-shots: suspension knocks, impacts and the car's engine effects.
  engine::Ref<engine::AudioSource> OtherEffectsSource;

  /// Makes sure the vehicle's object carries an enabled audio listener
  /// (enables the one it has, or adds one). Called when a player takes the car.
  void AddStudioListiner();
  /// Destroys the audio listener on the vehicle's object, if any. Called when
  /// the player releases the car or switches to another.
  void RemoveStudioListiner();
  /// Impact sound; subscribed to the vehicle's CollisionAction.
  void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
  /// Scraping sound; subscribed to the vehicle's CollisionStayAction.
  void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);
  /// Breaking glass at a world position, a free-standing 3D one-shot at full
  /// volume; each type has its own 0.5 s real-time cool-down.
  void PlayGlassShards(GlassShardsType shardsType, const engine::Vector3& position) override;

  /// The owning vehicle, set at start; null before or when there is none.
  VehicleController* Vehicle() const;
  /// Tyre sources by ground type, filled as wheels first touch each ground.
  const std::map<Rovan::GroundType, GroundSound*>& WheelSounds() const { return mWheelSounds; }
  /// Scraping sources by clip, in the order they were made.
  const std::vector<std::pair<engine::Ref<engine::AudioClip>, FrictionSoundData>>& FrictionSounds() const {
    return mFrictionSounds;
  }
  engine::AudioClip* CurrentFrictionClip() const { return mCurrentFrictionClip.Live(); }
  float LastCollisionTime() const { return mLastCollisionTime; }

  void OnStart() override;
  void OnUpdate() override;
  void OnFixedStep() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("LowSuspensionForce", &VehicleSFX::LowSuspensionForce);
    b.Field("LowSuspensionClip", &VehicleSFX::LowSuspensionClip);
    b.Field("MediumSuspensionForce", &VehicleSFX::MediumSuspensionForce);
    b.Field("MediumSuspensionClip", &VehicleSFX::MediumSuspensionClip);
    b.Field("HighSuspensionForce", &VehicleSFX::HighSuspensionForce);
    b.Field("HighSuspensionClip", &VehicleSFX::HighSuspensionClip);
    b.Field("MinTimeBetweenSuspensionSounds", &VehicleSFX::MinTimeBetweenSuspensionSounds);
    b.Field("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef);
    b.Field("GroundSounds", &VehicleSFX::GroundSounds);
    b.Field("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions);
    b.Field("DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider);
    b.Field("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip);
    b.Field("CollisionEvents", &VehicleSFX::CollisionEvents);
    b.Field("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef);
    b.Field("PlayFrictionTime", &VehicleSFX::PlayFrictionTime);
    b.Field("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip);
    b.Field("FrictionEvents", &VehicleSFX::FrictionEvents);
    b.Field("EasyShardsClip", &VehicleSFX::EasyShardsClip);
    b.Field("MediumShardsClip", &VehicleSFX::MediumShardsClip);
    b.Field("HardShardsClip", &VehicleSFX::HardShardsClip);
    b.Field("OtherEffectsSource", &VehicleSFX::OtherEffectsSource);
  }

 protected:
  /// Starts a looped source that should sound and is silent, unless this
  /// component started it less than cVoiceRetryTime ago: then it lost its
  /// voice to the voice cap, and taking a voice back every frame would
  /// restart another car's loop every frame (with 40 cars, 40 restarts a
  /// frame). It tries again once that time has passed.
  void KeepSounding(engine::AudioSource& source);
  /// Stops a source that plays; a later KeepSounding starts it at once.
  void StopSounding(engine::AudioSource& source);

  /// Real time (s) a source that lost its voice waits before taking one again.
  static constexpr double cVoiceRetryTime = 1.0;

  /// Raised every frame; the sound families' updates subscribe to it.
  engine::Event<> UpdateAction;
  engine::Ref<VehicleController> mVehicle;

 private:
  void UpdateWheels();
  void UpdateFriction();
  /// The tyre record of a ground type, made on first use; null without GroundSounds.
  GroundSound* WheelSoundFor(Rovan::GroundType type);
  void PlaySuspensionSound();
  FrictionSoundData* FrictionSoundFor(engine::AudioClip* clip);
  void Scrape(int layer, float magnitude);
  engine::AudioSource* NewSourceLike(const engine::AudioSource& model);

  // --- Settings (authored) ---
  /// Knock strengths (k = SuspensionPosDiff x travel x 10) for each clip.
  float LowSuspensionForce = 0.2f;
  engine::Ref<engine::AudioClip> LowSuspensionClip;
  float MediumSuspensionForce = 0.4f;
  engine::Ref<engine::AudioClip> MediumSuspensionClip;
  float HighSuspensionForce = 0.6f;
  engine::Ref<engine::AudioClip> HighSuspensionClip;
  /// Cool-down per suspension clip (s since level load).
  float MinTimeBetweenSuspensionSounds = 0.2f;
  /// Template source for the tyre sounds; its object receives the extra tyre sources.
  engine::Ref<engine::AudioSource> WheelsEffectSourceRef;
  std::vector<GroundSound> GroundSounds;
  /// Minimum gap between two impact sounds (s of game time).
  float MinTimeBetweenCollisions = 0.1f;
  /// Impact strength (m/s) of full volume when the matching band has no finite top.
  float DefaultMagnitudeDivider = 20.0f;
  engine::Ref<engine::AudioClip> DefaultCollisionClip;
  std::vector<ColissionEvent> CollisionEvents;
  /// Template source for scraping; its clip is the first scraping clip.
  engine::Ref<engine::AudioSource> FrictionEffectSourceRef;
  /// A scrape fades out over this long after the last scraping contact (s).
  float PlayFrictionTime = 0.5f;
  engine::Ref<engine::AudioClip> DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;
  engine::Ref<engine::AudioClip> EasyShardsClip;
  engine::Ref<engine::AudioClip> MediumShardsClip;
  engine::Ref<engine::AudioClip> HardShardsClip;

  // --- Run-time state ---
  std::map<Rovan::GroundType, GroundSound*> mWheelSounds;
  /// Records for grounds without an entry of their own: copies of the first
  /// entry's clips, each with its own source and counters.
  std::vector<std::unique_ptr<GroundSound>> mFallbackGroundSounds;
  std::vector<std::pair<engine::Ref<engine::AudioClip>, FrictionSoundData>> mFrictionSounds;
  engine::Ref<engine::AudioClip> mCurrentFrictionClip;
  float mLastCollisionTime = -std::numeric_limits<float>::infinity();
  /// Suspension clip -> time since level load it last played.
  std::vector<std::pair<const engine::AudioClip*, float>> mLastPlaySoundTime;
  double mEasyLastPlayTime = -std::numeric_limits<double>::infinity();
  double mMediumLastPlayTime = -std::numeric_limits<double>::infinity();
  double mHardLastPlayTime = -std::numeric_limits<double>::infinity();
  /// Sources started by KeepSounding and still meant to sound, with the real
  /// time of the start. The pointers only identify sources, never dereferenced.
  std::vector<std::pair<const engine::AudioSource*, double>> mSoundingSince;
  void UpdateFocus();
  bool mFocusKnown = false;
  bool mFocus = false;
};

}  // namespace Rovan
