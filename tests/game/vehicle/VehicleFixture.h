#pragma once
// The vehicle tests' fixture: a runtime with the physics, render (null
// backend) and game types (the UI ones too: the cars carry an in-car gauge),
// flat static ground, and the generated test car
// ("generated/templates/TestCar.json") dropped onto it. Frames are one fixed
// step (0.02 s) each.
#include <cmath>
#include <stdexcept>
#include <string>

#include "../GameTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/render/components/RenderSystem.h"
#include "game/core/B.h"
#include "game/damage/GameDamageTypes.h"
#include "game/effects/GameEffectsTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/GameVehicleTypes.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace rovan_test {

inline constexpr float cStep = 0.02f;
inline constexpr const char* cTestCar = "generated/templates/TestCar.json";

enum Corner { FL, FR, RL, RR };

class VehicleTest : public GameTest {
 protected:
  VehicleTest() {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    Rovan::RegisterGameDamageTypes();
    Rovan::RegisterGameVehicleTypes();
    Rovan::UI::RegisterGameUiTypes();  // the game's cars carry an in-car gauge
    Rovan::RegisterGameEffectsTypes();
    engine::RenderSystem::Of(rt);  // mesh loaders, null backend
    // The cars' sounds: clip loaders and the null backend, which keeps every
    // source's state without a device.
    engine::AudioSystem::Install(rt, std::make_unique<engine::NullAudioBackend>());
  }

  /// Settings of this runtime, writable for cases that need another option.
  Rovan::GameSettings& Settings() { return const_cast<Rovan::GameSettings&>(*Rovan::B::GameSettings()); }

  /// Flat static ground whose top face is y = 0.
  engine::BoxCollider& Ground() {
    auto& o = Object("Ground");
    o.GetTransform().SetPosition(engine::Vector3(0, -0.5f, 0));
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(engine::Vector3(200, 1, 200));
    return box;
  }

  /// The test car with its origin (the ground point under its middle) at pos, turned by yaw.
  Rovan::VehicleController& TestCar(const engine::Vector3& pos, float yaw = 0.0f, float roll = 0.0f) {
    auto* tmpl = rt.Assets().Load<engine::Template>(cTestCar);
    if (!tmpl) {
      ADD_FAILURE() << cTestCar << " is missing: contentgen did not run";
      throw std::runtime_error("no test car");
    }
    engine::SceneObject* car = engine::Instantiate(*tmpl);
    car->GetTransform().SetPositionAndRotation(pos, engine::math::Euler(0.0f, yaw, roll));
    return *car->GetComponent<Rovan::VehicleController>();
  }

  static Rovan::Wheel& WheelOf(Rovan::VehicleController& car, Corner c) { return *car.Wheels[c].Live(); }

  void Run(float seconds) { rt.RunFrames(static_cast<int>(std::lround(seconds / cStep)), cStep); }
  void Step(int n = 1) { rt.RunFrames(n, cStep); }
};

}  // namespace rovan_test
