// Cars on the test track itself: the player's rig takes the car on the start
// line and N cycles the three cars, and traction control on the sand patch (24 x 24 m at x = -30, z = 30, grip 0.55
// of asphalt) against the same launch without it: it engages and holds the
// wheelspin down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Instantiate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/render/components/Camera.h"
#include "game/ai/BaseAIControl.h"
#include "game/camera/CameraController.h"
#include "game/player/CarControllerInput.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "game/vehicle/Wheel.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;

constexpr float cStep = 0.02f;

class TestTrackCar : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    Step();
    for (Rovan::CarController* car : rt.FindObjectsOfType<Rovan::CarController>()) sceneCar = car;
    ASSERT_NE(sceneCar, nullptr) << "the scene has no drivable car";
  }
  void Step(int n = 1) { rt.RunFrames(n, cStep); }
  Rovan::CarController* Find(const char* name) {
    engine::SceneObject* o = rt.FindObjectByName(name);
    return o ? o->GetComponent<Rovan::CarController>() : nullptr;
  }

  /// A template car at pos facing +z with a scripted driver, settled and idling.
  Rovan::CarController& Car(const char* name, const Vector3& pos) {
    const std::string path = std::string("generated/templates/") + name + ".json";
    auto* tmpl = rt.Assets().Load<engine::Template>(path);
    if (!tmpl) throw std::runtime_error(path + " is missing");
    engine::SceneObject* o = engine::Instantiate(*tmpl);
    o->GetTransform().SetPosition(pos);
    auto* car = o->GetComponent<Rovan::CarController>();
    driver = &o->AddComponent<Rovan::ScriptedCarControl>();
    car->SetCarControl(driver);
    Step(25);
    car->StartEngine();
    Step(35);
    return *car;
  }

  engine::LogCapture log{false};
  engine::Runtime rt;
  Rovan::CarController* sceneCar = nullptr;
  Rovan::ScriptedCarControl* driver = nullptr;
};

TEST_F(TestTrackCar, ThePlayerDrivesTheCarOnTheStartLineNCyclesTheThreeCarsAndF2RestoresTheModel) {
  Rovan::GameController* gc = Rovan::GameController::Instance().Live();
  ASSERT_NE(gc, nullptr);
  Rovan::CarController* hatchback = Find("Car");
  ASSERT_NE(hatchback, nullptr);
  EXPECT_EQ(gc->PlayerCar1.Live(), hatchback);
  ASSERT_EQ(gc->StartPositions.size(), 1u);
  EXPECT_EQ(gc->StartPositions[0]->Position(), Vector3(0.0f));
  EXPECT_EQ(gc->StartPositions[0]->Forward(), Vector3(0.0f, 0.0f, 1.0f));

  // The rig drives the bound car through the player's input, and its camera
  // chases it from behind.
  auto* input = dynamic_cast<Rovan::CarControllerInput*>(hatchback->CarControl());
  ASSERT_NE(input, nullptr) << "the player's input does not drive the car";
  auto* camera = rt.FindObjectOfType<Rovan::CameraController>();
  ASSERT_NE(camera, nullptr);
  Step(50);
  const Vector3 toCamera = camera->MainCamera()->GetTransform().Position() - hatchback->GetTransform().Position();
  EXPECT_LT(toCamera.z, -2.0f) << "the chase camera is not behind the car";
  EXPECT_GT(toCamera.y, 0.5f);

  // N cycles the vehicles tagged "Player" (the three cars and the bike) in scene order and wraps.
  const char* order[] = {"SportsCar", "Suv", "Bike", "Car"};
  for (const char* name : order) {
    gc->SetNextCar();
    Step();
    EXPECT_EQ(gc->PlayerCar1.Live(), Find(name)) << name;
    EXPECT_NE(dynamic_cast<Rovan::CarControllerInput*>(Find(name)->CarControl()), nullptr) << name;
  }

  // F2 on the SUV restores a fresh SUV from the settings' car templates, 2 m
  // above where it stood.
  gc->SetNextCar();
  gc->SetNextCar();
  Rovan::CarController* suv = gc->PlayerCar1.Live();
  ASSERT_EQ(suv, Find("Suv"));
  const Vector3 at = suv->GetTransform().Position();
  gc->TryRestoreCar();
  Rovan::CarController* restored = gc->PlayerCar1.Live();
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(restored, suv);
  EXPECT_EQ(restored->VehicleName, "Suv");
  EXPECT_NEAR(restored->GetTransform().Position().y, at.y + 2.0f, 1e-4f);
  Step();
  size_t playerCars = 0;  // the AI cars on the track are not the player's
  for (Rovan::CarController* c : rt.FindObjectsOfType<Rovan::CarController>())
    playerCars += c->GetComponent<Rovan::BaseAIControl>() ? 0 : 1;
  EXPECT_EQ(playerCars, 4u) << "the old SUV stayed";  // three cars and the bike
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(TestTrackCar, TractionControlOnTheSandPatchLimitsWheelspin) {
  float times[2], lowestTcs[2] = {1.0f, 1.0f}, meanSlip[2] = {0.0f, 0.0f};
  std::string grounds[2];
  for (int withTcs = 0; withTcs < 2; ++withTcs) {
    // Rear-driven with turbo: full throttle spins the rear tyres on sand.
    Rovan::CarController& car = Car("SportsCar", Vector3(-34.0f + 8.0f * withTcs, 0.05f, 21.0f));
    car.Steer.TCS = withTcs ? car.Steer.TCS : 0.0f;  // the authored strength, or off
    const float z0 = car.GetTransform().Position().z;
    driver->Hold({0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false});
    int steps = 0;
    // 16 m from rest keeps all four wheels on the patch.
    while (car.GetTransform().Position().z - z0 < 16.0f && steps < 500) {
      Step();
      ++steps;
      lowestTcs[withTcs] = std::fmin(lowestTcs[withTcs], car.TCSMultiplayer());
      meanSlip[withTcs] += car.Wheels[2].Live()->ForwardSlipNormalized();
    }
    meanSlip[withTcs] /= static_cast<float>(std::max(steps, 1));
    const Rovan::Wheel* rear = car.Wheels[2].Live();
    ASSERT_NE(rear, nullptr);
    if (rear->CurrentGroundConfig()) grounds[withTcs] = rear->CurrentGroundConfig()->Caption;
    times[withTcs] = static_cast<float>(steps) * cStep;
    std::printf("TCS %d: 16 m on %s in %.2f s, lowest TCSMultiplayer %.2f, mean rear slip %.2f\n", withTcs,
                grounds[withTcs].c_str(), times[withTcs], lowestTcs[withTcs], meanSlip[withTcs]);
    driver->Hold({});
  }
  EXPECT_EQ(grounds[1], "Sand");
  EXPECT_FLOAT_EQ(lowestTcs[0], 1.0f);
  EXPECT_LT(lowestTcs[1], 1.0f);
  EXPECT_LT(meanSlip[1], meanSlip[0]);
  // Not asserted here: that it also gets there sooner. The track's sand scales
  // the whole tyre curve (stiffness 0.55), so a spinning tyre keeps about 64 %
  // of its peak grip, while traction control cuts the torque to nothing
  // whenever the mean slip reaches 2 - TCS / 2 of the peak slip, which a launch
  // from rest does; the time is printed. The runway case in the vehicle tests,
  // whose sand loses most of its grip once spinning, asserts the gain.
  EXPECT_LT(times[1], times[0] * 1.25f);
}

// The sports car (the fastest) from the back of the square up the long
// straight in the lane at x = 12: full throttle until 2.2 km, then full brake.
// It gets within a few per cent of its top speed (229 km/h on the runway) and
// stops on the asphalt before the end barrier at z = 2500.
TEST_F(TestTrackCar, TheLongStraightTakesTheFastestCarToTopSpeedAndAStop) {
  Rovan::CarController& car = Car("SportsCar", Vector3(12.0f, 0.05f, -450.0f));
  driver->Hold({0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false});
  float top = 0.0f, topZ = 0.0f, lowest = 1.0f, widest = 0.0f;
  int steps = 0;
  while (car.GetTransform().Position().z < 1750.0f && steps < 50 * 120) {
    Step();
    ++steps;
    const float kph = car.CurrentSpeed() * 3.6f;
    if (kph > top) {
      top = kph;
      topZ = car.GetTransform().Position().z;
    }
  }
  driver->Hold({0.0f, 0.0f, 1.0f, 0.0f, 0.0f, false, false});
  for (int i = 0; i < 50 * 20 && car.CurrentSpeed() > 0.3f; ++i) {
    Step();
    const Vector3 p = car.GetTransform().Position();
    lowest = std::fmin(lowest, p.y);
    widest = std::fmax(widest, std::fabs(p.x - 12.0f));
  }
  const Vector3 stop = car.GetTransform().Position();
  std::printf("sports car: top %.1f km/h at z %.0f after %.1f s, stopped at z %.0f\n", top, topZ,
              static_cast<float>(steps) * cStep, stop.z);
  EXPECT_GT(top, 215.0f);
  EXPECT_LT(car.CurrentSpeed(), 0.3f) << "stopped";
  EXPECT_LT(stop.z, 2490.0f) << "before the end barrier";
  EXPECT_GT(lowest, -0.5f) << "on the asphalt all the way";
  EXPECT_LT(widest, 10.0f) << "in its lane";
}

// Cars driven at the edge from inside: the barriers hold each of them on the
// asphalt (the old track ended in a drop at |x|, |z| = 500). Straight at the
// right side of the square, at its near side in reverse, and at the side of
// the long straight's strip.
TEST_F(TestTrackCar, TheBarriersKeepCarsDrivenAtTheEdgeOnTheAsphalt) {
  struct Case {
    const char* what;
    Vector3 start;
    float yaw;
    bool reverse;
    float limit;  // the barrier's inner face on the axis driven along
  } cases[] = {
      {"right side of the square", {300.0f, 0.05f, -200.0f}, 90.0f, false, 499.4f},
      {"near side, reversing", {-200.0f, 0.05f, -420.0f}, 0.0f, true, -499.4f},
      {"side of the strip", {0.0f, 0.05f, 1200.0f}, -90.0f, false, -49.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rovan::CarController& car = Car("Hatchback", c.start);
    car.GetTransform().SetRotation(engine::math::Euler(0.0f, c.yaw, 0.0f));
    Step(25);
    driver->Hold({0.0f, c.reverse ? 0.0f : 1.0f, c.reverse ? 1.0f : 0.0f, 0.0f, 0.0f, false, false});
    float lowest = 1.0f, furthest = 0.0f, fastest = 0.0f;
    const bool alongX = c.yaw != 0.0f;
    for (int i = 0; i < 50 * 25; ++i) {
      Step();
      const Vector3 p = car.GetTransform().Position();
      lowest = std::fmin(lowest, p.y);
      const float at = alongX ? p.x : p.z;
      furthest = c.limit > 0.0f ? std::fmax(furthest, at) : std::fmin(furthest, at);
      fastest = std::fmax(fastest, car.CurrentSpeed() * 3.6f);
    }
    driver->Hold({});
    std::printf("%s: up to %.0f km/h, furthest %.1f, lowest y %.2f\n", c.what, fastest, furthest, lowest);
    EXPECT_GT(fastest, 20.0f) << "it was driven at the barrier";
    EXPECT_GT(lowest, -0.5f) << "never fell";
    if (c.limit > 0.0f) {
      EXPECT_LT(furthest, c.limit);
      EXPECT_GT(furthest, c.limit - 6.0f) << "it reached the barrier";
    } else {
      EXPECT_GT(furthest, c.limit);
      EXPECT_LT(furthest, c.limit + 6.0f) << "it reached the barrier";
    }
    rt.Destroy(car.Owner());
    Step();
  }
}

}  // namespace
}  // namespace rovan_test
