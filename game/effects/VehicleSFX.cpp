#include "game/effects/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/ActionExtentions.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {

namespace {

using engine::math::Lerp;

constexpr float cSlipThreshold = 0.9f;       // SlipNormalized from which the skid clip plays
// ... and below which it goes back to the rolling clip. Under launch and
// braking the slip hovers about 0.9 for seconds; without this band the two
// loops swapped up to 16 times a second.
constexpr float cSlipReleaseThreshold = 0.8f;
// Traction control makes a spinning wheel's slip swing across both points in
// a few steps; a clip chosen plays at least this long (s of game time).
constexpr float cMinClipTime = 0.3f;
constexpr float cFullSoundSpeed = 30.0f;     // m/s of full tyre and scraping volume
// A parked car's body never rests exactly: it keeps a few hundredths of a
// mm/s, which would hold its tyre sources at an inaudible volume forever,
// each on a voice. Below walking pace of a wheel (0.1 m/s, a volume of
// 0.003) the car counts as standing.
constexpr float cStandingSpeed = 0.1f;       // m/s
// At a frame time of 0.02 s, t is 0.2, so each frame closes a fifth of the remaining gap.
constexpr float cTyreVolumeRate = 10.0f;     // 1/s: tyre volume follows its target with t = dt x 10
constexpr float cKnockQuietTime = 0.5f;      // s after the level load without suspension knocks
constexpr float cMaxDivider = 40.0f;         // m/s: impact dividers are clamped to [0, 40]
constexpr float cMinScrapeSpeed = 1.0f;      // m/s
// The square of 5, so the test can use a squared length and needs no root.
constexpr float cTogetherSpeedSq = 25.0f;    // (m/s)^2: bodies within 5 m/s move together
constexpr double cGlassCoolDown = 0.5;       // s of real time per glass type

// std::clamp would pass a NaN through, because every comparison with it is false; here it becomes
// silence.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Tested in OnStart only: a source whose object is inactive then gets no handlers, even if it is
// activated later.
bool IsUsable(const engine::AudioSource* s) { return s && s->Owner().ActiveInHierarchy(); }

}  // namespace

VehicleController* VehicleSFX::Vehicle() const { return mVehicle.Live(); }

void VehicleSFX::OnStart() {
  mSoundingSince.reserve(16);
  VehicleController* vehicle = GetComponentInParent<VehicleController>();
  mVehicle.Reset(vehicle);
  if (!vehicle) {
    engine::Log::Error("[{0}] VehicleSFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return;
  }
  // Handlers capture only `this`, so the events store them without a heap
  // block and raising them allocates nothing.
  if (IsUsable(OtherEffectsSource.Live())) {
    vehicle->CollisionAction.Add([this](VehicleController* v, const engine::Collision& c) { PlayCollisionSound(v, c); },
                                 this);
  }
  if (engine::AudioSource* wheels = WheelsEffectSourceRef.Live(); IsUsable(wheels)) {
    wheels->SetVolume(0.0f);
    if (engine::AudioClip* clip = wheels->Clip()) {
      // If the template already holds some ground's rolling clip, that ground adopts the template
      // itself. WheelSoundFor then finds it in the map and creates no second source for it.
      for (GroundSound& g : GroundSounds) {
        if (g.IdleGroundClip.Live() != clip) continue;
        g.SetSource(wheels);
        // The map keeps raw pointers into GroundSounds, so the list must not grow or be reordered
        // from here on.
        mWheelSounds.emplace(g.GroundType, &g);
        break;
      }
    } else {
      wheels->Stop();
    }
    UpdateAction.Add([this] { UpdateWheels(); }, this);
  }
  if (engine::AudioSource* friction = FrictionEffectSourceRef.Live(); IsUsable(friction)) {
    FrictionSoundData data;
    data.Source.Reset(friction);
    data.LastFrictionTime = GetTime().TimeF();
    // The template becomes the first scraping record, filed under its own clip, so a scrape that
    // picks this clip reuses it. Other clips get sources modelled on it in FrictionSoundFor.
    mFrictionSounds.emplace_back(engine::Ref<engine::AudioClip>(friction->Clip()), data);
    friction->Stop();
    UpdateAction.Add([this] { UpdateFriction(); }, this);
    vehicle->CollisionStayAction.Add(
        [this](VehicleController* v, const engine::Collision& c) { PlayCollisionStayAction(v, c); }, this);
  }
}

void VehicleSFX::OnUpdate() {
  UpdateFocus();
  ActionExtentions::SafeInvoke(UpdateAction);
}

void VehicleSFX::UpdateFocus() {
  // The player's own car is heard first when voices run short: its sources
  // are focused while it is the player's, checked once per change.
  VehicleController* vehicle = mVehicle.Live();
  if (!vehicle) return;
  const bool focus = vehicle->IsPlayerVehicle();
  if (mFocusKnown && focus == mFocus) return;
  mFocusKnown = true;
  mFocus = focus;
  for (engine::AudioSource* s : vehicle->Owner().GetComponentsInChildren<engine::AudioSource>(engine::Inactive::Include))
    s->SetFocus(focus);
}

// --- Tyres ---

engine::AudioSource* VehicleSFX::NewSourceLike(const engine::AudioSource& model) {
  engine::AudioSource& s = model.Owner().AddComponent<engine::AudioSource>();
  s.SetPlayOnCreation(model.PlayOnCreation());
  s.SetSpatialBlend(model.SpatialBlend());
  // Loop and distances too: a new source's defaults (one-shot, 1-500 m) would
  // leave a gap at every clip end and make a far car as loud as a near one.
  s.SetLoop(model.Loop());
  s.SetMinDistance(model.MinDistance());
  s.SetMaxDistance(model.MaxDistance());
  s.SetPriority(model.Priority());
  s.SetFocus(model.Focus());
  return &s;
}

GroundSound* VehicleSFX::WheelSoundFor(Rovan::GroundType type) {
  // Looks for a record already in use, then an authored entry, then builds a fallback. The result
  // is stored in the map, so a ground type gets its source once. Null means there is no template
  // source or no authored ground at all.
  if (auto it = mWheelSounds.find(type); it != mWheelSounds.end()) return it->second;
  engine::AudioSource* model = WheelsEffectSourceRef.Live();
  if (!model || GroundSounds.empty()) return nullptr;
  GroundSound* entry = nullptr;
  for (GroundSound& g : GroundSounds) {
    if (g.GroundType == type) {
      entry = &g;
      break;
    }
  }
  if (!entry) {
    // A ground without an entry sounds with the first entry's clips, through
    // a record of its own: sharing the first entry's record would leave that
    // ground's earlier source playing unattended and count two grounds' wheels
    // into one fade.
    auto copy = std::make_unique<GroundSound>();
    copy->GroundType = type;
    copy->IdleGroundClip = GroundSounds.front().IdleGroundClip;
    copy->SlipGroundClip = GroundSounds.front().SlipGroundClip;
    entry = copy.get();
    // The list owns the record through a unique_ptr, so the raw pointer in mWheelSounds stays
    // valid when the list grows.
    mFallbackGroundSounds.push_back(std::move(copy));
  }
  engine::AudioSource* source = NewSourceLike(*model);
  source->Stop();
  source->SetVolume(0.0f);
  entry->SetSource(source);
  mWheelSounds.emplace(type, entry);
  return entry;
}

void VehicleSFX::UpdateWheels() {
  VehicleController* vehicle = mVehicle.Live();
  if (!vehicle) return;
  for (const engine::Ref<Wheel>& ref : vehicle->Wheels) {
    const Wheel* wheel = ref.Live();
    if (!wheel || wheel->IsDead()) continue;
    const auto& config = wheel->CurrentGroundConfig();
    GroundSound* entry = WheelSoundFor(config ? config->GroundType : Rovan::GroundType::Default);
    if (!entry) continue;
    entry->SetWheelsCount(entry->WheelsCount() + 1);
    if (wheel->SlipNormalized() > entry->Slip()) entry->SetSlip(wheel->SlipNormalized());
  }
  const float speed = vehicle->CurrentSpeed();
  const float speedFactor = speed < cStandingSpeed ? 0.0f : Clamp01(speed / cFullSoundSpeed);
  const float rate = GetTime().Delta() * cTyreVolumeRate;
  for (auto& [type, entry] : mWheelSounds) {
    engine::AudioSource* source = entry->Source();
    bool skid = entry->Skidding() ? entry->Slip() >= cSlipReleaseThreshold : entry->Slip() >= cSlipThreshold;
    const double now = GetTime().GameTime();
    if (skid != entry->Skidding()) {
      if (now - entry->SkiddingSince() < cMinClipTime) {
        skid = entry->Skidding();
      } else {
        entry->SetSkidding(skid, now);
      }
    }
    engine::AudioClip* clip = skid ? entry->SlipGroundClip.Live() : entry->IdleGroundClip.Live();
    float target = skid ? Clamp01(entry->Slip() - 0.5f) : speedFactor;
    entry->SetSlip(0.0f);
    const int wheels = entry->WheelsCount();
    entry->SetWheelsCount(0);
    if (!source) continue;
    if (clip && clip != source->Clip()) {
      // A new clip stops the old one: by choice, not for want of a voice.
      source->SetClip(engine::Ref<engine::AudioClip>(clip));
      StopSounding(*source);
    }
    if (speedFactor == 0.0f || wheels == 0 || !clip) target = 0.0f;
    const float volume = Lerp(source->Volume(), target, rate);
    source->SetVolume(volume);
    source->SetPitch(Lerp(0.7f, 1.2f, volume));
    if (engine::math::Approximately(volume, 0.0f)) {
      StopSounding(*source);
    } else {
      KeepSounding(*source);
    }
  }
}

void VehicleSFX::KeepSounding(engine::AudioSource& source) {
  // Meant to be called again and again while a sound is wanted. A source found silent is started,
  // but if the last start was less than cVoiceRetryTime ago the call waits, so a source that
  // cannot hold a voice is not restarted every frame.
  if (source.IsPlaying()) return;
  const double now = GetTime().RealtimeSinceStartup();
  auto it = std::find_if(mSoundingSince.begin(), mSoundingSince.end(),
                         [&](const auto& e) { return e.first == &source; });
  if (it != mSoundingSince.end() && now - it->second < cVoiceRetryTime) return;
  source.Play();
  if (it != mSoundingSince.end()) {
    // The time noted is that of the last start. A source that has played for longer than the retry
    // time and then falls silent is therefore restarted at once.
    it->second = now;
  } else {
    mSoundingSince.emplace_back(&source, now);
  }
}

void VehicleSFX::StopSounding(engine::AudioSource& source) {
  if (source.IsPlaying()) source.Stop();
  // Dropping the entry marks the stop as intended; the next KeepSounding starts without delay.
  std::erase_if(mSoundingSince, [&](const auto& e) { return e.first == &source; });
}

// --- Suspension ---

void VehicleSFX::OnFixedStep() {
  if (GetTime().SinceSceneLoad() < cKnockQuietTime) return;
  if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;
  PlaySuspensionSound();
}

void VehicleSFX::PlaySuspensionSound() {
  VehicleController* vehicle = mVehicle.Live();
  if (!vehicle) return;
  // Only the live wheel with the largest suspension change is heard, so a bump under several
  // wheels gives one knock.
  const Wheel* hardest = nullptr;
  for (const engine::Ref<Wheel>& ref : vehicle->Wheels) {
    const Wheel* wheel = ref.Live();
    if (!wheel || wheel->IsDead()) continue;
    if (!hardest || wheel->SuspensionPosDiff() > hardest->SuspensionPosDiff()) hardest = wheel;
  }
  if (!hardest) return;
  const engine::WheelCollider* collider = hardest->WheelCollider();
  const float travel = collider ? collider->SuspensionDistance() : 0.0f;
  // A change of 0.1 on a suspension with 0.3 travel gives k = 0.3, which plays at volume 0.7.
  // Without a collider the travel and so k are 0.
  const float k = hardest->SuspensionPosDiff() * travel * 10.0f;
  engine::AudioClip* clip = nullptr;
  // Tested from hardest to softest, so the first limit reached wins. A level with no clip assigned
  // falls through to the next lower one.
  if (k >= HighSuspensionForce && HighSuspensionClip) {
    clip = HighSuspensionClip.Live();
  } else if (k >= MediumSuspensionForce && MediumSuspensionClip) {
    clip = MediumSuspensionClip.Live();
  } else if (k >= LowSuspensionForce && LowSuspensionClip) {
    clip = LowSuspensionClip.Live();
  }
  if (!clip) return;
  const float now = GetTime().SinceSceneLoad();
  auto last = std::find_if(mLastPlaySoundTime.begin(), mLastPlaySoundTime.end(),
                           [clip](const auto& e) { return e.first == clip; });
  // The wait is kept per clip, so a hard knock can still sound right after a soft one. The time is
  // noted only when a knock is really played.
  if (last != mLastPlaySoundTime.end() && last->second >= now - MinTimeBetweenSuspensionSounds) return;
  engine::AudioSource* out = OtherEffectsSource.Live();
  if (!out) return;
  out->PlayOneShot(clip, Clamp01(k + 0.4f));
  if (last != mLastPlaySoundTime.end()) {
    last->second = now;
  } else {
    mLastPlaySoundTime.emplace_back(clip, now);
  }
}

// --- Impacts ---

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  const float now = GetTime().TimeF();
  if (now - mLastCollisionTime < MinTimeBetweenCollisions) return;
  // The wait starts here, before a clip is chosen, so a contact that ends up silent also holds
  // back the next one.
  mLastCollisionTime = now;

  float magnitude = glm::length(collision.relativeVelocity);
  const engine::RigidBody* own = vehicle->RB();
  // Against another body the strength is the difference of the two current velocities; otherwise
  // the contact's own relative velocity stands.
  if (collision.rigidBody && own) magnitude = glm::length(own->Velocity() - collision.rigidBody->Velocity());
  const int layer = collision.sceneObject ? collision.sceneObject->Layer() : 0;

  engine::AudioClip* clip = DefaultCollisionClip.Live();
  float divider = DefaultMagnitudeDivider;
  for (const ColissionEvent& e : CollisionEvents) {
    if (!e.Matches(layer, magnitude)) continue;
    clip = e.AudioClip.Live();
    // A bounded event reaches full volume at the top of its range: in a range of 5 to 20, a hit at
    // 10 m/s plays at 0.5. An infinite bound cannot scale anything, so the default divider takes
    // over.
    divider = std::isinf(e.MaxMagnitudeCollision) ? DefaultMagnitudeDivider : e.MaxMagnitudeCollision;
    break;
  }
  engine::AudioSource* out = OtherEffectsSource.Live();
  if (!clip || !out) return;
  divider = std::clamp(divider, 0.0f, cMaxDivider);
  // A zero divider means any touch is at full volume (and keeps 0/0 out).
  const float volume = divider > 0.0f ? Clamp01(magnitude / divider) : 1.0f;
  out->PlayOneShot(clip, volume);
}

// --- Scraping ---

void VehicleSFX::PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || vehicle->CurrentSpeed() < cMinScrapeSpeed) return;
  const engine::RigidBody* own = vehicle->RB();
  if (collision.rigidBody && own) {
    const engine::Vector3 d = own->Velocity() - collision.rigidBody->Velocity();
    // A body moving along with the vehicle, such as one resting on it, does not scrape. A velocity
    // difference of (3, 0, 4) has the square 25 and is still skipped.
    if (glm::dot(d, d) <= cTogetherSpeedSq) return;
  }
  // The layer comes from the touched collider's own object when there is one, so a child part may
  // have a different layer from the contact's object.
  const engine::SceneObject* other =
      collision.collider ? &collision.collider->Owner() : collision.sceneObject;
  Scrape(other ? other->Layer() : 0, glm::length(collision.relativeVelocity));
}

FrictionSoundData* VehicleSFX::FrictionSoundFor(engine::AudioClip* clip) {
  // One record per clip, so contacts sharing a clip share a source. The returned pointer goes into
  // a vector and is valid only until the next record is added; use it at once and do not store it.
  for (auto& [key, data] : mFrictionSounds)
    if (key.Get() == clip) return &data;
  const engine::AudioSource* model = FrictionEffectSourceRef.Live();
  if (!model) return nullptr;
  engine::AudioSource* source = NewSourceLike(*model);
  source->SetClip(engine::Ref<engine::AudioClip>(clip));
  FrictionSoundData data;
  data.Source.Reset(source);
  data.LastFrictionTime = GetTime().TimeF();
  mFrictionSounds.emplace_back(engine::Ref<engine::AudioClip>(clip), data);
  return &mFrictionSounds.back().second;
}

void VehicleSFX::Scrape(int layer, float magnitude) {
  // Written as a negated test so that a NaN strength is turned away too.
  if (!(magnitude >= cMinScrapeSpeed)) return;
  engine::AudioClip* clip = DefaultFrictionClip.Live();
  for (const ColissionEvent& e : FrictionEvents) {
    if (!e.Matches(layer, magnitude)) continue;
    clip = e.AudioClip.Live();
    break;
  }
  mCurrentFrictionClip.Reset(clip);
  FrictionSoundData* data = FrictionSoundFor(clip);
  if (!data) return;
  engine::AudioSource* source = data->Source.Live();
  if (source) KeepSounding(*source);
  // Each contact renews this time, which puts the fade in UpdateFriction back to its start; the
  // sound dies away only once contacts cease.
  data->LastFrictionTime = GetTime().TimeF();
}

void VehicleSFX::UpdateFriction() {
  const VehicleController* vehicle = mVehicle.Live();
  if (!vehicle) return;
  const float speedFactor = Clamp01(vehicle->CurrentSpeed() / cFullSoundSpeed);
  const float now = GetTime().TimeF();
  for (auto& [clip, data] : mFrictionSounds) {
    engine::AudioSource* source = data.Source.Live();
    // Sources that are not playing are left alone: starting them is up to Scrape.
    if (!source || !source->IsPlaying()) continue;
    const float elapsed = now - data.LastFrictionTime;
    if (elapsed > PlayFrictionTime) {
      source->SetPitch(0.0f);
      source->SetVolume(0.0f);
      StopSounding(*source);
    } else {
      source->SetPitch(Lerp(0.4f, 1.2f, speedFactor));
      // At 15 m/s, halfway through PlayFrictionTime, the volume is 0.5 x 0.5 = 0.25 and the pitch
      // 0.8. The test keeps a zero PlayFrictionTime from dividing by zero.
      const float fade = PlayFrictionTime > 0.0f ? 1.0f - elapsed / PlayFrictionTime : 0.0f;
      source->SetVolume(speedFactor * fade);
    }
  }
}

// --- Glass ---

void VehicleSFX::PlayGlassShards(GlassShardsType shardsType, const engine::Vector3& position) {
  engine::AudioClip* clip = nullptr;
  // Points at the clock of the chosen glass type, so the types do not hold each other back.
  double* last = nullptr;
  switch (shardsType) {
    case GlassShardsType::Hard:
      clip = HardShardsClip.Live(), last = &mHardLastPlayTime;
      break;
    case GlassShardsType::Medium:
      clip = MediumShardsClip.Live(), last = &mMediumLastPlayTime;
      break;
    case GlassShardsType::Easy:
      clip = EasyShardsClip.Live(), last = &mEasyLastPlayTime;
      break;
    case GlassShardsType::None:
      return;
  }
  if (!last) return;
  const double now = GetTime().RealtimeSinceStartup();
  if (now - *last <= cGlassCoolDown) return;
  *last = now;
  // The cool-down has already been stamped, so a type without a clip uses it up as well. The sound
  // plays at the given position, not from the vehicle's sources.
  if (clip) engine::AudioSource::PlayClipAtPoint(GetRuntime(), clip, position, 1.0f);
}

// --- Listener ---

void VehicleSFX::AddStudioListiner() {
  // The player may bind the car before this component's first frame.
  VehicleController* vehicle = mVehicle ? mVehicle.Live() : GetComponentInParent<VehicleController>();
  if (!vehicle) {
    engine::Log::Error("[{0}] VehicleSFX without VehicleController in parent: no audio listener added", Owner().Name());
    return;
  }
  engine::SceneObject& car = vehicle->Owner();
  engine::AudioListener* listener = car.GetComponent<engine::AudioListener>();
  // A listener removed earlier in this frame is still there until its
  // destruction takes effect: enabling it would leave the car deaf.
  if (listener && listener->IsDestroyRequested()) listener = nullptr;
  if (listener) {
    listener->SetEnabled(true);
  } else {
    car.AddComponent<engine::AudioListener>();
  }
}

void VehicleSFX::RemoveStudioListiner() {
  VehicleController* vehicle = mVehicle ? mVehicle.Live() : GetComponentInParent<VehicleController>();
  if (!vehicle) return;
  // Goes through every listener on the vehicle's object, including ones this component did not
  // add, and skips those already due for destruction.
  for (engine::AudioListener* listener : vehicle->Owner().GetComponents<engine::AudioListener>()) {
    if (!listener->IsDestroyRequested()) GetRuntime().Destroy(*listener);
  }
}

void VehicleSFX::OnDestroy() {
  // The sources sit on the template sources' objects, which can outlive this component; without a
  // stop their loops could play on with nothing left to fade them.
  for (auto& [type, entry] : mWheelSounds)
    if (engine::AudioSource* s = entry->Source()) s->Stop();
  for (auto& [clip, data] : mFrictionSounds)
    if (engine::AudioSource* s = data.Source.Live()) s->Stop();
  // The vehicle may outlive this component (a sound object removed alone):
  // its events must not call into a destroyed component.
  if (VehicleController* vehicle = mVehicle.Get()) {
    vehicle->CollisionAction.RemoveAll(this);
    vehicle->CollisionStayAction.RemoveAll(this);
  }
}

}  // namespace Rovan
