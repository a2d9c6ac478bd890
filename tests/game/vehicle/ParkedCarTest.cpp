// Parked cars: engine off and hand brake on, a hatchback settles and falls
// asleep (its car logic and wheels then stop stepping); whatever a driver or
// the world does to it wakes it as before.
#include <cmath>
#include <functional>
#include <vector>

#include "CarFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/damage/VehicleDamageController.h"

using namespace rovan_test;
using Rovan::CarController;
using Rovan::CarControlKey;

namespace {

constexpr CarControlKey cParked{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, false};

bool AllAsleep(const std::vector<CarController*>& cars) {
  for (const CarController* c : cars)
    if (!c->RB()->IsSleeping()) return false;
  return true;
}

TEST_F(CarTest, AParkedCarSleepsThenWakesForItsDriverAndDrivesOffAsAFreshOneDoes) {
  // Each case parks a car until it sleeps, then its driver does one thing.
  struct Case {
    const char* name;
    CarControlKey input;
    bool startEngine;  ///< StartEngine() called by a script instead
    bool wakes, engineOn;
  };
  const Case cases[] = {
      {"nothing", cParked, false, false, false},
      {"steer", {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, false}, false, true, false},
      {"hand brake released", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false}, false, true, false},
      {"engine started", cParked, true, false, true},
      {"throttle", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, true, false}, false, true, true},
      {"drive off", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false}, false, true, true},
  };
  Runway();
  std::vector<CarController*> cars;
  std::vector<Rovan::ScriptedCarControl*> drivers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    cars.push_back(&Car("Hatchback", engine::Vector3(8.0f * static_cast<float>(i), 0.0f, 0.0f)));
    drivers.push_back(driver);
    driver->Hold(cParked);
  }
  ASSERT_GE(RunUntil([&] { return AllAsleep(cars); }, 20.0f), 0.0f);
  Run(1.0f);  // asleep for a while: nothing drifts
  for (CarController* c : cars) ASSERT_TRUE(c->RB()->IsSleeping());

  // A fresh car, dropped and settled under the same parked controls but not asleep yet.
  CarController& fresh = Car("Hatchback", engine::Vector3(-10.0f, 0.0f, 0.0f));
  driver->Hold(cParked);
  Run(1.5f);
  ASSERT_FALSE(fresh.RB()->IsSleeping());

  const engine::Vector3 start = cars.back()->RB()->Position(), freshStart = fresh.RB()->Position();
  for (size_t i = 0; i < std::size(cases); ++i) {
    drivers[i]->Hold(cases[i].input);
    if (cases[i].startEngine) cars[i]->StartEngine();
  }
  driver->Hold(cases[std::size(cases) - 1].input);
  Step();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Steering and the hand brake reach the wheels in the step they change.
    if (c.wakes && !c.engineOn) {
      EXPECT_FALSE(cars[i]->RB()->IsSleeping()) << c.name << ": not woken at once";
    }
  }
  Run(1.0f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(!cars[i]->RB()->IsSleeping(), c.wakes) << c.name;
    EXPECT_EQ(cars[i]->EngineIsOn(), c.engineOn) << c.name;
    if (c.engineOn && c.input.Acceleration == 0.0f) {
      EXPECT_NEAR(cars[i]->EngineRPM(), cars[i]->MinRPM(), 0.5f * cars[i]->MinRPM()) << c.name;
    }
  }
  // Woken, the parked car drives off as the fresh one does, side by side.
  Run(3.0f);
  CarController& parked = *cars.back();
  const float parkedRun = glm::length(parked.RB()->Position() - start);
  const float freshRun = glm::length(fresh.RB()->Position() - freshStart);
  EXPECT_GT(KPH(fresh), 25.0f);
  EXPECT_NEAR(KPH(parked), KPH(fresh), 0.02f * KPH(fresh));
  EXPECT_NEAR(parkedRun, freshRun, 0.03f * freshRun);
  EXPECT_EQ(parked.CurrentGear(), fresh.CurrentGear());
  EXPECT_GT(glm::dot(Forward(parked), engine::Vector3(0, 0, 1)), 0.999f);  // straight on
}

TEST_F(CarTest, ASleepingCarHitByAnotherWakesAndTakesTheHit) {
  Runway();
  CarController& parked = Car("Hatchback", engine::Vector3(0.0f));
  driver->Hold(cParked);
  CarController& other = Car("Hatchback", engine::Vector3(0.0f, 0.0f, -14.0f));
  Rovan::ScriptedCarControl& otherDriver = *driver;
  otherDriver.Hold(cParked);
  auto* damage = parked.GetComponent<Rovan::VehicleDamageController>();
  ASSERT_NE(damage, nullptr);
  int dents = 0, hits = 0, stays = 0;
  damage->OnDamageAction.Add([&](Rovan::DamageData) { ++dents; });
  parked.CollisionAction.Add([&](Rovan::VehicleController*, const engine::Collision& c) {
    hits += c.rigidBody == other.RB();
  });
  parked.CollisionStayAction.Add([&](Rovan::VehicleController*, const engine::Collision& c) {
    stays += c.rigidBody == other.RB();
  });
  ASSERT_GE(RunUntil([&] { return AllAsleep({&parked, &other}); }, 20.0f), 0.0f);

  // The other car rolls into its tail at 36 km/h, engine off.
  otherDriver.Hold({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false});
  other.RB()->SetVelocity(engine::Vector3(0, 0, 10.0f));
  Step();
  ASSERT_TRUE(parked.RB()->IsSleeping());
  ASSERT_GE(RunUntil([&] { return !parked.RB()->IsSleeping(); }, 3.0f), 0.0f) << "never woken";
  EXPECT_EQ(dents, 0) << "damaged before the hit";
  Run(0.5f);
  EXPECT_GE(hits, 1) << "the hit was not heard";
  EXPECT_GT(dents, 0) << "the hit left no damage";
  EXPECT_GT(parked.RB()->Velocity().z, 1.0f) << "the hit did not push it";
  EXPECT_GT(stays, 0) << "the contact went on without stays";
}

TEST_F(CarTest, ASleepingCarWakesWhenTheBodyUnderItsWheelsMoves) {
  // A car parked on a kinematic platform sleeps while the platform stands
  // still and wakes in the step the platform starts to move.
  Runway();
  auto& deck = Object("Deck");
  deck.GetTransform().SetPosition(engine::Vector3(0, 0.1f, 0));
  deck.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(4, 0.2f, 7));
  auto& platform = deck.AddComponent<engine::RigidBody>();
  platform.SetKinematic(true);
  CarController& car = Car("Hatchback", engine::Vector3(0, 0.2f, 0));
  driver->Hold(cParked);
  ASSERT_GE(RunUntil([&] { return AllAsleep({&car}); }, 20.0f), 0.0f);
  Run(1.0f);
  EXPECT_TRUE(car.RB()->IsSleeping()) << "woken by a platform standing still";
  platform.MovePosition(platform.Position() + engine::Vector3(0, 0, 0.02f));
  Step();
  EXPECT_FALSE(car.RB()->IsSleeping()) << "asleep on a moving platform";
}

}  // namespace
