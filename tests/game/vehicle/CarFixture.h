#pragma once
// The car tests' fixture: the vehicle fixture's runtime with a long flat
// runway (12 km x 100 m, top face y = 0) and the game's car templates
// ("generated/templates/NAME.json") driven by a ScriptedCarControl. Frames are
// one fixed step (0.02 s) each; the engine is started and idling in first
// gear's neutral before a case begins.
#include <functional>

#include "VehicleFixture.h"
#include "engine/core/Random.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"

namespace rovan_test {

class CarTest : public VehicleTest {
 protected:
  /// Runway along +z from z = -1 km, in 100 m tiles: ray casts against one
  /// kilometres-long box lose their precision and miss the wheels' contacts.
  void Runway() {
    auto& o = Object("Runway");
    o.GetTransform().SetPosition(engine::Vector3(0, -0.5f, 0));
    for (int i = 0; i < 120; ++i) {
      auto& box = o.AddComponent<engine::BoxCollider>();
      box.SetSize(engine::Vector3(100, 1, 100));
      box.SetCenter(engine::Vector3(0, 0, -1000.0f + 50.0f + 100.0f * static_cast<float>(i)));
    }
  }

  /// Instantiates the car template at pos facing +z with a scripted driver.
  Rovan::CarController& Car(const std::string& name, const engine::Vector3& pos = engine::Vector3(0, 0, 0)) {
    const std::string path = "generated/templates/" + name + ".json";
    auto* tmpl = rt.Assets().Load<engine::Template>(path);
    if (!tmpl) {
      ADD_FAILURE() << path << " is missing: contentgen did not run";
      throw std::runtime_error("no car template");
    }
    engine::SceneObject* car = engine::Instantiate(*tmpl);
    car->GetTransform().SetPosition(pos);
    auto* controller = car->GetComponent<Rovan::CarController>();
    if (!controller) throw std::runtime_error("template without CarController");
    driver = &car->AddComponent<Rovan::ScriptedCarControl>();
    controller->SetCarControl(driver);
    return *controller;
  }

  /// Settles the car on its wheels and starts its engine without moving it.
  void StartAndSettle(Rovan::CarController& car) {
    Run(0.5f);
    car.StartEngine();
    Run(0.7f);
    ASSERT_TRUE(car.EngineIsOn());
  }

  void Drive(float throttle, float brake = 0.0f, float steer = 0.0f, bool handBrake = false, bool boost = false) {
    driver->Hold({0.0f, throttle, brake, steer, 0.0f, handBrake, boost});
  }

  /// Steps until pred holds or seconds pass; the time taken, or -1.
  float RunUntil(const std::function<bool()>& pred, float seconds) {
    for (int i = 0; i * cStep < seconds; ++i) {
      if (pred()) return static_cast<float>(i) * cStep;
      Step();
    }
    return -1.0f;
  }

  static float KPH(const Rovan::CarController& car) { return car.CurrentSpeed() * 3.6f; }
  static engine::Vector3 Forward(const Rovan::CarController& car) { return car.GetTransform().TransformDirection(engine::Vector3(0, 0, 1)); }

  Rovan::ScriptedCarControl* driver = nullptr;
};

}  // namespace rovan_test
