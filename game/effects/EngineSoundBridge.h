#pragma once
/*
 * EngineSoundBridge: feeds a car's state into the engine-sound kit's
 * components every frame, starts them once the car has a driver, silences the
 * car's own engine sources, keeps the listener on the main camera, and swaps
 * the exterior set (kit component 0) for the interior set (component 1) when
 * the camera goes to a first-person view and back.
 *
 * Placed below a car. It runs only while the player's setting "EngineSound"
 * (EngineSoundSetting) is "synthesised"; with recorded loops it disables
 * itself at start and the kit components stay as authored (disabled).
 *
 * Finding the car's own engine source: the path "<car sounds object>/EngineSource"
 * (or ".../EngineEmitterSource"). CarSFX renames its template source to
 * "Engine source (1)", so the car templates keep the engine sources under a
 * holder object named "EngineSource": deactivating it silences all of them.
 *
 * EngineSoundDemo: a scene controller with several prepared sets (an exterior
 * and an interior component per set, in pairs) and their bridges below it,
 * switched from buttons (ChangeCarSound), with an aggressiveness slider and an
 * off-load drop-down (ChangeOffload).
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "kits/enginesound/EngineSound.h"

namespace engine {
class Prefs;
}  // namespace engine

namespace Rovan {

class CameraController;
class CarController;
class CarSFX;

/// The player's choice of engine sound, a persistent integer setting.
struct EngineSoundSetting {
  static constexpr const char* cKey = "EngineSound";
  static constexpr const char* cLabel = "Engine sound";
  enum Choice { RecordedLoops = 0, Synthesised = 1 };
  static constexpr const char* cChoices[] = {"recorded loops", "synthesised"};
  /// The stored choice; anything but 1 is recorded loops.
  static Choice Get(const engine::Prefs& prefs);
  static void Set(engine::Prefs& prefs, Choice choice);
};

class EngineSoundBridge : public engine::Behaviour {
 public:
  bool releaseLoadDuringShifting = true;
  float maxSpeed = 300.0f;  ///< km/h, handed to the kit as its top speed
  /// First ancestor carrying a CarController (found at start).
  engine::Ref<engine::SceneObject> carObject;

  bool IsStarted() const { return isStarted; }
  int ActiveSoundSet() const { return mActiveSoundSet; }
  const std::vector<engine::Ref<engine::enginesound::EngineSound>>& EngineSounds() const { return mEngineSounds; }
  CarController* Car() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("releaseLoadDuringShifting", &EngineSoundBridge::releaseLoadDuringShifting)
        .Field("maxSpeed", &EngineSoundBridge::maxSpeed);
  }

 private:
  void Activate();
  engine::Sequence StartRoutine();
  engine::Sequence ListenerRoutine();
  engine::Sequence CarChangeRoutine();
  void ChooseByCamera();
  engine::enginesound::EngineSound* Active() const;
  engine::AudioListener* MainCameraListener();

  std::vector<engine::Ref<engine::enginesound::EngineSound>> mEngineSounds;
  engine::Ref<CarController> mCar;
  engine::Ref<CameraController> mCameraController;
  engine::Ref<CarSFX> mCarSounds;
  engine::WaitSeconds mShortWait{0.01f};
  engine::WaitSeconds mLongWait{0.1f};
  int mActiveSoundSet = 2;
  bool isStarted = false;
};

class EngineSoundDemo : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::ui::Image>> carSoundButtons;
  engine::Ref<engine::ui::Slider> aggressivenessSlider;
  int currentSoundpakcIDandCam = 12;

  /// Enables the pair a (exterior), a + 1 (interior) and bridge a / 2; disables the rest.
  void ChangeCarSound(int a);
  /// 0: prerecorded off-load sound for every kit component, 1: simulated.
  void ChangeOffload(engine::ui::Dropdown* dropdown);

  void OnStart() override;
  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("carSoundButtons", &EngineSoundDemo::carSoundButtons)
        .Field("aggressivenessSlider", &EngineSoundDemo::aggressivenessSlider)
        .Field("currentSoundpakcIDandCam", &EngineSoundDemo::currentSoundpakcIDandCam);
  }

 private:
  std::vector<engine::Ref<engine::enginesound::EngineSound>> allChildren;
  std::vector<engine::Ref<EngineSoundBridge>> mBridges;
};

}  // namespace Rovan
