#pragma once
// The mobile player rig from its template, bound to the hatchback on flat
// ground, on a phone-sized 1280 x 720 screen. Input goes through the real
// layers: touches are injected into the input system, the UI bridge feeds
// them to the event system and the game's device view (the app's
// EngineInputSource) serves the nearest touch and the accelerometer, which
// is a FakeAccelerometer behind the SDL backend. Frames are 1/60 s.
#include <memory>
#include <string>

#include "../vehicle/VehicleFixture.h"
#include "app/EngineInputSource.h"
#include "engine/app/Application.h"
#include "engine/app/UiInputBridge.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Prefs.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/sdl/SdlInputBackend.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/core/InputHelper.h"
#include "game/player/CarControllerInput.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/PlayerController.h"
#include "game/replay/GameReplayTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/MobileUI.h"
#include "game/vehicle/CarController.h"

namespace rovan_test {

inline constexpr const char* cMobileRig = "templates/PlayerController_Mobile.json";
inline constexpr const char* cCar = "generated/templates/Hatchback.json";

class MobileRigTest : public VehicleTest {
 protected:
  static constexpr float cFrame = 1.0f / 60.0f;  // s

  MobileRigTest() : mWasMobile(engine::Application::IsMobilePlatform()) {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGamePlayerTypes();
    Rovan::RegisterGameCameraTypes();
    Rovan::RegisterGameReplayTypes();  // the drawer's replay button
    Rovan::UI::RegisterGameUiTypes();
    engine::Application::SetMobilePlatform(true);
    engine::InputSystem& input = engine::InputSystem::Of(rt);
    auto backend = std::make_unique<engine::SdlInputBackend>();
    auto sensor = std::make_unique<engine::FakeAccelerometer>();
    accelerometer = sensor.get();
    backend->SetAccelerometer(std::move(sensor));
    input.AddBackend(std::move(backend));
    rt.AdoptSystem(std::make_unique<engine::UiInputBridge>(rt, false));
    Rovan::InputHelper::SetSource(&mDevices);
    Ground();
  }
  ~MobileRigTest() override {
    Rovan::InputHelper::SetSource(nullptr);
    engine::Application::SetMobilePlatform(mWasMobile);
  }

  /// Drops the hatchback at the origin, makes the rig and binds it (on foot: EnterInCar), then runs one frame.
  void MakeRig(bool enteredOnFoot = false) {
    const auto* carTemplate = rt.Assets().Load<engine::Template>(cCar);
    ASSERT_NE(carTemplate, nullptr) << cCar;
    car = engine::Instantiate(*carTemplate)->GetComponent<Rovan::CarController>();
    ASSERT_NE(car, nullptr);
    const auto* tmpl = rt.Assets().Load<engine::Template>(cMobileRig);
    ASSERT_NE(tmpl, nullptr) << cMobileRig;
    rig = engine::Instantiate(*tmpl)->GetComponent<Rovan::PlayerController>();
    ASSERT_NE(rig, nullptr);
    if (enteredOnFoot) rig->EnterInCar(car);
    else rig->Initialize(car);
    input = rig->Owner().GetComponentInChildren<Rovan::CarControllerInput>();
    mobile = rig->Owner().GetComponentInChildren<Rovan::UI::MobileUI>(engine::Inactive::Include);
    Frame();
  }

  /// An object of the rig's interface by its path under the MobileUI object ("Buttons/Throttle").
  engine::SceneObject& Ui(const std::string& path) {
    engine::SceneObject* o = &mobile->Owner();
    size_t from = 0;
    while (o && from <= path.size()) {
      const size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      engine::SceneObject* next = nullptr;
      for (const auto& child : o->Children())
        if (child->Name() == name) next = child.get();
      o = next;
      from = to + 1;
    }
    if (!o) throw std::runtime_error("no interface object " + path);
    return *o;
  }
  /// The centre of an interface object on the screen, pixels.
  engine::Vector2 Centre(const std::string& path) {
    engine::Vector3 c[4];
    Ui(path).GetComponent<engine::ui::LayoutRect>()->WorldCorners(c);
    return engine::Vector2(c[0] + c[2]) * 0.5f;
  }

  void Touch(int finger, engine::TouchPhase phase, engine::Vector2 pos) {
    engine::InputSystem::Of(rt).Inject(engine::InputEvent::TouchEvent(finger, phase, pos));
  }
  void Down(int finger, engine::Vector2 pos) { Touch(finger, engine::TouchPhase::Began, pos), Frame(); }
  void Move(int finger, engine::Vector2 pos) { Touch(finger, engine::TouchPhase::Moved, pos), Frame(); }
  void Lift(int finger, engine::Vector2 pos) { Touch(finger, engine::TouchPhase::Ended, pos), Frame(); }
  /// A tap: down in one frame, up in the next, then a frame without fingers.
  void Tap(int finger, engine::Vector2 pos) {
    Down(finger, pos);
    Lift(finger, pos);
    Frame();
  }
  void Frame(int n = 1) { rt.RunFrames(n, cFrame); }

  bool Shown(const std::string& path) { return Ui(path).ActiveInHierarchy(); }
  engine::Prefs& Prefs() { return rt.GetPrefs(); }

  engine::FakeAccelerometer* accelerometer = nullptr;
  Rovan::CarController* car = nullptr;
  Rovan::PlayerController* rig = nullptr;
  Rovan::CarControllerInput* input = nullptr;
  Rovan::UI::MobileUI* mobile = nullptr;

 private:
  bool mWasMobile;
  rovan_app::EngineInputSource mDevices;
};

}  // namespace rovan_test
