/*
 * Drives synthesised engine sounds from a car's state. At start the bridge gathers the kit
 * components below it, switched off, and finds the car above it; Activate then queues short
 * delayed sequences that mute the recorded engine sources and switch the kit components on.
 * isStarted gates the per-frame feed in OnUpdate, while OnLateUpdate picks which of the first two
 * sets is active, and Active() turns that index into the component being fed. The demo component
 * works on pairs of sounds, with one bridge and one button to a pair.
 */
#include "game/effects/EngineSoundBridge.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraPreset.h"
#include "game/effects/CarSFX.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using engine::enginesound::EngineSound;
using engine::enginesound::OffloadMode;

// A key that was never stored falls back to recorded loops, and so does an out-of-range number
// such as 7, so callers only ever see the two enum values.
EngineSoundSetting::Choice EngineSoundSetting::Get(const engine::Prefs& prefs) {
  return prefs.GetInt(cKey, RecordedLoops) == Synthesised ? Synthesised : RecordedLoops;
}

void EngineSoundSetting::Set(engine::Prefs& prefs, Choice choice) { prefs.SetInt(cKey, choice == Synthesised ? 1 : 0); }

// --- Bridge ------------------------------------------------------------------

CarController* EngineSoundBridge::Car() const { return mCar.Live(); }

// Null while the index is outside the list. With two sounds the initial index 2 gives null, so
// nothing is fed until OnLateUpdate has settled on 0 or 1.
EngineSound* EngineSoundBridge::Active() const {
  if (mActiveSoundSet < 0 || mActiveSoundSet >= static_cast<int>(mEngineSounds.size())) return nullptr;
  return mEngineSounds[static_cast<size_t>(mActiveSoundSet)].Live();
}

// Creates the listener on the main camera if it has none, so repeated calls reuse the same one.
// Null only when there is no main camera.
engine::AudioListener* EngineSoundBridge::MainCameraListener() {
  engine::Camera* camera = engine::Camera::Main(GetRuntime());
  if (!camera) return nullptr;
  engine::AudioListener* l = camera->GetComponent<engine::AudioListener>();
  return l ? l : &camera->Owner().AddComponent<engine::AudioListener>();
}

void EngineSoundBridge::OnStart() {
  // Recorded loops chosen: the car sounds through CarSFX alone.
  if (EngineSoundSetting::Get(GetRuntime().GetPrefs()) != EngineSoundSetting::Synthesised) {
    SetEnabled(false);
    return;
  }
  mEngineSounds.clear();
  for (EngineSound* e : GetComponentsInChildren<EngineSound>()) {
    // Silent until StartRoutine enables them; this comes before the car lookup, so they also stay
    // silent if that lookup fails.
    e->SetEnabled(false);
    mEngineSounds.emplace_back(e);
  }
  CarController* car = GetComponentInParent<CarController>(engine::Inactive::Include);
  if (!car) {
    engine::Log::Error("[{0}] EngineSoundBridge without CarController in parent", Owner().Name());
    SetEnabled(false);
    return;
  }
  carObject.Reset(&car->Owner());
  mCar.Reset(car);
  mCameraController.Reset(GetRuntime().FindObjectOfType<CameraController>());
  mCarSounds.Reset(car->GetComponentInChildren<CarSFX>(engine::Inactive::Include));
  MainCameraListener();
  // Without a driver nothing is started here; the key handled in OnUpdate leads to Activate later
  // through CarChangeRoutine.
  if (car->CarControl()) Activate();
}

// Runs at start and again after each car change, so listener and top speed are handed over afresh.
// The components are not enabled here but in StartRoutine, after its wait.
void EngineSoundBridge::Activate() {
  StartSequence(StartRoutine());
  engine::AudioListener* listener = MainCameraListener();
  for (const auto& ref : mEngineSounds) {
    if (EngineSound* e = ref.Live()) {
      e->listener.Reset(listener);
      e->topSpeedKmh = maxSpeed;
    }
  }
  engine::SceneObject* car = carObject.Live();
  if (!car) return;
  if (auto* l = car->GetComponent<engine::AudioListener>()) {
    l->SetEnabled(false);
  } else {
    // No listener on the car yet: look once more after the longer wait, in case one has been added
    // by then.
    StartSequence(ListenerRoutine());
  }
}

engine::Sequence EngineSoundBridge::StartRoutine() {
  co_await mShortWait;
  // References are resolved after the wait, since the car or its sounds may have been destroyed
  // meanwhile.
  CarController* car = mCar.Live();
  CarSFX* sounds = mCarSounds.Live();
  if (car && sounds) {
    // The recorded loops and the synthesised engine never play together.
    const std::string base = sounds->Owner().Name();
    engine::Transform* own = car->GetTransform().Find(base + "/EngineSource");
    if (!own) own = car->GetTransform().Find(base + "/EngineEmitterSource");
    if (own) {
      own->Owner().SetActive(false);
    } else {
      // No holder of that name: silence the engine sources CarSFX made.
      for (const auto& s : sounds->EngineSources())
        if (s) s->Owner().SetActive(false);
    }
  }
  mCameraController.Reset(GetRuntime().FindObjectOfType<CameraController>());
  // A car left without a driver by a car change stays silent.
  if (!car || !car->CarControl()) co_return;
  for (const auto& ref : mEngineSounds) {
    if (EngineSound* e = ref.Live()) {
      // The rev limit is set before enabling, so the component never starts with another car's or
      // a default limit.
      e->maxRpm = car->MaxRPM();
      e->SetEnabled(true);
    }
  }
  // Reached only with a driver present; from now on OnUpdate feeds the active component.
  isStarted = true;
}

engine::Sequence EngineSoundBridge::ListenerRoutine() {
  co_await mLongWait;
  if (engine::SceneObject* car = carObject.Live())
    if (auto* l = car->GetComponent<engine::AudioListener>()) l->SetEnabled(false);
}

engine::Sequence EngineSoundBridge::CarChangeRoutine() {
  co_await mShortWait;
  Activate();
  CarController* car = mCar.Live();
  // Covers the car the driver has left: its components go silent, and the StartRoutine queued by
  // Activate ends before enabling them because it makes the same driver check.
  if (!car || !car->CarControl()) {
    for (const auto& ref : mEngineSounds)
      if (EngineSound* e = ref.Live()) e->SetEnabled(false);
    isStarted = false;
  }
}

void EngineSoundBridge::OnUpdate() {
  if (engine::Input::Of(GetRuntime()).GetKeyDown(engine::KeyCode::N)) {
    if (EngineSound* e = Active()) e->SetEnabled(false);
    // Stops the feed at once; it resumes only when StartRoutine sets the flag again.
    isStarted = false;
    StartSequence(CarChangeRoutine());
  }
  EngineSound* e = Active();
  CarController* car = mCar.Live();
  if (!isStarted || !e || !e->Enabled() || !car) return;
  e->rpm = car->EngineRPM();
  if (car->EngineLoad() == 0.0f) {
    e->throttle = false;
  } else {
    // With the option on, a gear change counts as lifting off: a load of 0.8 gives throttle true
    // in gear but false during the shift.
    e->throttle = releaseLoadDuringShifting ? !car->InChangeGear() : true;
  }
  e->shifting = car->InChangeGear();
  e->reversing = car->CurrentGearIndex() == 0;
  e->speedKmh = car->SpeedInHour();
}

void EngineSoundBridge::OnLateUpdate() {
  // Index 2 means no set chosen yet. A single sound settles on 0 for good; with two or more the
  // camera decides, even before the sounds are enabled.
  if (mActiveSoundSet == 2) {
    if (mEngineSounds.size() < 2) {
      mActiveSoundSet = 0;
      return;
    }
    ChooseByCamera();
    return;
  }
  EngineSound* e = Active();
  // After the first choice, the view is followed only while the active component is enabled.
  if (e && e->Enabled() && mEngineSounds.size() >= 2) ChooseByCamera();
}

void EngineSoundBridge::ChooseByCamera() {
  const CameraController* camera = mCameraController.Live();
  const CameraPreset* preset = camera ? camera->ActivePreset() : nullptr;
  // A missing camera controller or preset counts as an outside view, giving set 0.
  const bool inside = preset && preset->IsFirstPerson;
  const int want = inside ? 1 : 0;
  if (mActiveSoundSet == want) return;
  EngineSound* on = mEngineSounds[static_cast<size_t>(want)].Live();
  EngineSound* off = mEngineSounds[static_cast<size_t>(1 - want)].Live();
  // The sets are switched through their owners' active state, leaving the components' enabled
  // flags alone. The index moves on even if a reference is dead, so the switch is not retried
  // every frame.
  if (on) on->Owner().SetActive(true);
  if (off) off->Owner().SetActive(false);
  mActiveSoundSet = want;
}

// --- Demo --------------------------------------------------------------------

void EngineSoundDemo::OnStart() {
  allChildren.clear();
  for (EngineSound* e : GetComponentsInChildren<EngineSound>()) allChildren.emplace_back(e);
  mBridges.clear();
  for (EngineSoundBridge* b : GetComponentsInChildren<EngineSoundBridge>()) mBridges.emplace_back(b);
  ChangeCarSound(currentSoundpakcIDandCam);
}

void EngineSoundDemo::ChangeCarSound(int a) {
  const int n = static_cast<int>(allChildren.size());
  // The index must be even and have a partner: 12 needs at least 14 sounds, and selects sounds 12
  // and 13 with button and bridge 6. A rejected index leaves the current selection unchanged.
  if (a < 0 || a + 1 >= n || a % 2 != 0) {
    engine::Log::Error("[{0}] EngineSoundDemo: no sound set at {1} ({2} engine sounds below it)", Owner().Name(), a, n);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (EngineSound* e = allChildren[static_cast<size_t>(i)].Live()) e->SetEnabled(i == a || i == a + 1);
  for (size_t i = 0; i < carSoundButtons.size(); ++i)
    if (engine::ui::Image* img = carSoundButtons[i].Live())
      img->SetColor(static_cast<int>(i) == a / 2 ? engine::Color{0.0f, 1.0f, 0.0f, 1.0f} : engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
  currentSoundpakcIDandCam = a;
  for (size_t i = 0; i < mBridges.size(); ++i)
    if (EngineSoundBridge* b = mBridges[i].Live()) b->SetEnabled(static_cast<int>(i) == a / 2);
}

void EngineSoundDemo::ChangeOffload(engine::ui::Dropdown* dropdown) {
  if (!dropdown) return;
  const OffloadMode mode = dropdown->Value() == 1 ? OffloadMode::Simulated : OffloadMode::Prerecorded;
  // Applies to all sets, so the choice still holds after switching to another pair.
  for (const auto& ref : allChildren)
    if (EngineSound* e = ref.Live()) e->offload = mode;
}

void EngineSoundDemo::OnUpdate() {
  const engine::ui::Slider* slider = aggressivenessSlider.Live();
  if (!slider) return;
  const int a = currentSoundpakcIDandCam;
  // The bounds check is needed because an authored index rejected in OnStart stays in
  // currentSoundpakcIDandCam. Reading the slider every frame also brings a newly chosen pair up to
  // its value.
  for (int i : {a, a + 1})
    if (i >= 0 && i < static_cast<int>(allChildren.size()))
      if (EngineSound* e = allChildren[static_cast<size_t>(i)].Live()) e->aggressiveness = slider->Value();
}

}  // namespace Rovan
