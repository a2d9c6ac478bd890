/*
 * Turns the state of a car into sound: looped sources for engine, turbo, boost and wind, and
 * one-shot clips for events. OnStart decides which loops this car needs and adds an update for
 * each to UpdateAction; the one-shots hang on the car's own events. Engine sound is a blend of up
 * to three recordings, prepared by SetUpEngineSources and mixed by UpdateEngine with the volumes
 * from EngineSourceVolume. Without recordings, the template source is driven by pitch alone.
 */
#include "game/effects/CarSFX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {

using engine::math::Lerp;
using engine::math::MoveTowards;

constexpr float cFadeInWidth = 0.2f;   // normalised engine speed below a band over which it fades in
constexpr float cFadeOutWidth = 0.3f;  // ... and above it, over which it fades out
constexpr float cBlowOffMinTurbo = 0.2f;
constexpr float cBlowOffMaxThrottle = 0.2f;

// std::clamp would hand a NaN back unchanged; here it becomes 0, so a bad ratio can't reach a
// volume or pitch.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

bool IsUsable(const engine::AudioSource* s) { return s && s->Owner().ActiveInHierarchy(); }

}  // namespace

CarController* CarSFX::Car() const { return mCar.Live(); }

void CarSFX::OnStart() {
  VehicleSFX::OnStart();
  auto* car = dynamic_cast<CarController*>(Vehicle());
  mCar.Reset(car);
  // Nothing has been added to the car or to UpdateAction by this class yet, so leaving here needs
  // no undo, and OnDestroy finds no car to unsubscribe from.
  if (!car) {
    engine::Log::Error("[{0}] CarSFX without CarController in parent", Owner().Name());
    SetEnabled(false);
    return;
  }
  // The choice is made once: a car whose boost is off at this moment gets no boost update later.
  // Its source is stopped explicitly because no update would ever silence it. Turbo follows the
  // same pattern.
  if (engine::AudioSource* boost = BoostSource.Live()) {
    if (car->Engine.EnableBoost && IsUsable(boost)) {
      UpdateAction.Add([this] { UpdateBoost(); }, this);
    } else {
      boost->Stop();
    }
  }
  if (engine::AudioSource* turbo = TurboSource.Live()) {
    if (car->Engine.EnableTurbo && IsUsable(turbo)) {
      UpdateAction.Add([this] { UpdateTurbo(); }, this);
    } else {
      turbo->Stop();
    }
  }
  // These are added whatever sources exist, since each play method checks its source and clip when
  // the event arrives. The owner passed as second argument is what OnDestroy removes them by.
  car->BackFireAction.Add([this] { PlayBackfire(); }, this);
  car->OnStartEngineAction.Add([this](float) { PlayStartSound(); }, this);
  car->OnStopEngineAction.Add([this] { PlayStopSound(); }, this);
  if (IsUsable(EngineSourceRef.Live())) {
    SetUpEngineSources();
    UpdateAction.Add([this] { UpdateEngine(); }, this);
  }
  if (IsUsable(SpeedWindSource.Live())) UpdateAction.Add([this] { UpdateWind(); }, this);
}

// Expects a live template, which OnStart has checked. Gives each recording its own source: the
// template itself serves the recording it already carries, and copies of it serve the others.
void CarSFX::SetUpEngineSources() {
  engine::AudioSource* tmpl = EngineSourceRef.Live();
  engine::AudioClip* recordings[3];
  int count = 0;
  // Missing recordings are closed up while the order stays low to high. With only a low and a high
  // clip, the high one becomes index 1 and covers the band from 0.3 to 1.
  for (engine::AudioClip* clip : {LowEngineClip.Live(), MediumEngineClip.Live(), HighEngineClip.Live()})
    if (clip) recordings[count++] = clip;
  // Each value is the upper end of a recording's band in normalised engine speed, and the lower
  // end is the value before it. The last is 1 in every case, so the top recording never fades out.
  if (count == 3) {
    mEngineSourcesRanges = {0.3f, 0.6f, 1.0f};
  } else if (count == 2) {
    mEngineSourcesRanges = {0.3f, 1.0f};
  } else {
    mEngineSourcesRanges = {1.0f};
  }

  engine::Transform* parent = tmpl->GetTransform().Parent();
  bool templateUsed = false;
  for (int i = 0; i < count; ++i) {
    engine::AudioSource* source = nullptr;
    if (recordings[i] == tmpl->Clip()) {
      source = tmpl;
      templateUsed = true;
      tmpl->GetTransform().SetAsLastSibling();
    } else {
      source = engine::Instantiate(*tmpl, parent);
      if (!source) continue;
      source->SetClip(engine::Ref<engine::AudioClip>(recordings[i]));
      KeepSounding(*source);
    }
    source->Owner().SetName(engine::Format(cEngineSourceName, i));
    mEngineSources.emplace_back(source);
  }
  // A template whose clip is none of the recordings has served only as a pattern and would sound
  // on top of the blend. With no recordings at all it is kept, because UpdateEngine then drives it
  // directly.
  if (count > 0 && !templateUsed) {
    GetRuntime().Destroy(*tmpl);
    EngineSourceRef.Reset();
  }
  const CarController* car = mCar.Live();
  // A car that starts with its engine off begins at pitch 0, so the first update doesn't have to
  // run the sound down from the source's preset pitch.
  if (car && !car->EngineIsOn()) {
    if (mEngineSources.empty()) {
      if (engine::AudioSource* t = EngineSourceRef.Live()) t->SetPitch(0.0f);
    }
    for (auto& s : mEngineSources)
      if (engine::AudioSource* src = s.Live()) src->SetPitch(0.0f);
  }
}

// Full volume inside the band, with a linear fade on either side. For bands 0.3, 0.6, 1 and r =
// 0.5, the low recording gets 1 - 0.2 / 0.3 = 0.33, the medium one 1 and the high one 1 - 0.1 /
// 0.2 = 0.5. The first band has no lower fade, so idling is at full volume.
float CarSFX::EngineSourceVolume(std::span<const float> ranges, size_t index, float r) {
  if (index >= ranges.size()) return 0.0f;
  if (index > 0 && r < ranges[index - 1]) return Clamp01(1.0f - (ranges[index - 1] - r) / cFadeInWidth);
  if (r > ranges[index]) return Clamp01(1.0f - (r - ranges[index]) / cFadeOutWidth);
  return 1.0f;
}

void CarSFX::UpdateEngine() {
  const CarController* car = mCar.Live();
  if (!car) return;
  const float dt = GetTime().Delta();
  const size_t n = mEngineSources.size();
  const float span = car->MaxRPM() - car->MinRPM();
  // Engine speed as a share of the working range: 3800 rpm between 800 and 6800 gives 0.5. An
  // empty or reversed range gives 0 and avoids the division.
  const float r = span > 0.0f ? Clamp01((car->EngineRPM() - car->MinRPM()) / span) : 0.0f;
  engine::AudioSource* tmpl = EngineSourceRef.Live();
  const bool useTemplate = n == 0 && IsUsable(tmpl);

  if (!car->EngineIsOn()) {
    // Below idle speed the target pitch falls with the engine: at half of MinRPM it is half of
    // MinEnginePitch. MoveTowards limits the change to 1 per second, so switching off at high revs
    // glides down and doesn't jump.
    const float idle = car->MinRPM() > 0.0f ? Clamp01(car->EngineRPM() / car->MinRPM()) : 0.0f;
    const float p0 = Lerp(0.0f, MinEnginePitch, idle);
    if (useTemplate) {
      tmpl->SetPitch(MoveTowards(tmpl->Pitch(), p0, dt));
      return;
    }
    // Only the lowest recording runs down with the engine; the others stop.
    for (size_t i = 0; i < n; ++i) {
      engine::AudioSource* s = mEngineSources[i].Live();
      if (!s) continue;
      if (i == 0) {
        s->SetPitch(MoveTowards(s->Pitch(), p0, dt));
      } else {
        s->SetPitch(p0);
        StopSounding(*s);
      }
    }
    return;
  }

  const float pitch = Lerp(MinEnginePitch, MaxEnginePitch, r);
  if (useTemplate) {
    tmpl->SetPitch(pitch);
    return;
  }
  // One recording: the same pitch rule at full volume over the whole range
  // (its band ends at 1, so the fades below never apply).
  for (size_t i = 0; i < n && i < mEngineSourcesRanges.size(); ++i) {
    engine::AudioSource* s = mEngineSources[i].Live();
    if (!s) continue;
    s->SetPitch(pitch);
    const float volume = EngineSourceVolume(mEngineSourcesRanges, i, r);
    s->SetVolume(volume);
    // A recording faded out completely is stopped, not left running at zero volume; it is started
    // again once its fade-in begins.
    if (engine::math::Approximately(volume, 0.0f)) {
      StopSounding(*s);
    } else {
      KeepSounding(*s);
    }
  }
}

void CarSFX::UpdateTurbo() {
  const CarController* car = mCar.Live();
  engine::AudioSource* turbo = TurboSource.Live();
  // EnableTurbo is tested again because it may have changed since OnStart added this update.
  if (!car || !car->Engine.EnableTurbo || !IsUsable(turbo)) return;
  const float pressure = car->CurrentTurbo();
  turbo->SetVolume(Lerp(0.0f, MaxTurboVolume, pressure));
  turbo->SetPitch(Lerp(MinTurboPith, MaxTurboPith, pressure));
  // The blow-off needs pressure above 0.2 together with a released throttle or a gear change. That
  // can hold for many frames, so the minimum interval keeps it from firing in each of them. The
  // time is stored only when a clip is really played.
  if (pressure <= cBlowOffMinTurbo) return;
  if (!(car->CurrentAcceleration() < cBlowOffMaxThrottle || car->InChangeGear())) return;
  const double now = GetTime().RealtimeSinceStartup();
  if (now - mLastBlowOffTime <= MinTimeBetweenBlowOffSounds) return;
  engine::AudioSource* out = OtherEffectsSource.Live();
  if (!out || !TurboBlowOffClip) return;
  out->PlayOneShot(TurboBlowOffClip.Live(), MaxBlowOffVolume * pressure);
  mLastBlowOffTime = now;
}

void CarSFX::UpdateBoost() {
  const CarController* car = mCar.Live();
  engine::AudioSource* boost = BoostSource.Live();
  if (!car || !car->Engine.EnableBoost || !IsUsable(boost)) return;
  if (car->InBoost()) {
    KeepSounding(*boost);
  } else {
    StopSounding(*boost);
  }
}

void CarSFX::UpdateWind() {
  const CarController* car = mCar.Live();
  engine::AudioSource* wind = SpeedWindSource.Live();
  if (!car || !wind) return;
  if (!car->IsPlayerVehicle()) {
    StopSounding(*wind);
    return;
  }
  // Share of the way from start speed to maximum speed: with 20 and 60, a speed of 40 gives 0.5.
  // Limits that are equal or reversed give 0, which means silence. Below the start speed the
  // source is muted through its volume and not stopped.
  const float span = WindSoundMaxSpeed - WindSoundStartSpeed;
  const float t = span > 0.0f ? Clamp01((car->CurrentSpeed() - WindSoundStartSpeed) / span) : 0.0f;
  if (t > 0.0f) KeepSounding(*wind);
  wind->SetVolume(t);
  wind->SetPitch(Lerp(WindSoundStartPitch, WindSoundMaxPitch, t));
}

void CarSFX::PlayStartSound() {
  engine::AudioSource* out = OtherEffectsSource.Live();
  if (out && StartEngineClip) out->PlayOneShot(StartEngineClip.Live());
}

void CarSFX::PlayStopSound() {
  engine::AudioSource* out = OtherEffectsSource.Live();
  if (out && StopEngineClip) out->PlayOneShot(StopEngineClip.Live());
}

void CarSFX::PlayBackfire() {
  const int n = static_cast<int>(BackFireClips.size());
  if (n < 1) return;
  // Range(0, n - 1) draws from [0, n - 1): with two or more clips the last
  // one is never chosen, as the tuned clip sets expect.
  const int index = engine::Random::Range(0, n - 1);
  engine::AudioSource* out = OtherEffectsSource.Live();
  engine::AudioClip* clip = BackFireClips[static_cast<size_t>(index)].Live();
  if (out && clip) out->PlayOneShot(clip);
}

// The car's events hold lambdas that capture this object, so they must be removed before it goes
// away; otherwise a later engine start or backfire would call into a destroyed object.
void CarSFX::OnDestroy() {
  VehicleSFX::OnDestroy();
  if (CarController* car = mCar.Get()) {
    car->BackFireAction.RemoveAll(this);
    car->OnStartEngineAction.RemoveAll(this);
    car->OnStopEngineAction.RemoveAll(this);
  }
}

}  // namespace Rovan
