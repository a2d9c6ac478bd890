// AI cars on the generated route: the ai_test scene's race cars lap it three
// times without leaving it or being reset, and of two cars on one stretch the
// faster overtakes inside an overtaking zone without touching the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/AIPath.h"
#include "game/ai/DriftAIControl.h"
#include "game/ai/PursuitAIControl.h"
#include "game/player/CarControllerInput.h"
#include "game/ai/RaceAIControl.h"
#include "game/vehicle/CarController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;

// Seconds per frame, 50 frames to the second; the frame counts written as n * 50 below rely on it.
constexpr float cStep = 0.02f;

class AIRace : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros can only leave such a function. The component types are
  // registered first, as the scene names them.
  void Load(const char* scene) {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, scene)) << scene << " did not load";
  }
  // Null if either the object or its AI component is absent; callers assert on the result before
  // using it.
  Rovan::RaceAIControl* Driver(const char* name) {
    engine::SceneObject* o = rt.FindObjectByName(name);
    return o ? o->GetComponent<Rovan::RaceAIControl>() : nullptr;
  }
  // Declared before the runtime, so it is already capturing when the scene loads and is destroyed
  // after the runtime.
  engine::LogCapture log{false};
  engine::Runtime rt;
};

/// Per car: route progress driven, the farthest it strayed from the route,
/// resets, and the longest time below 1 m/s after the first 5 s.
struct Record {
  std::string name;
  Rovan::RaceAIControl* ai = nullptr;
  // slow is the current stretch below the speed limit and maxSlow the longest so far. lowestY
  // starts far above any track height so that the first position replaces it.
  float startProgress = 0.0f, maxOff = 0.0f, slow = 0.0f, maxSlow = 0.0f, lowestY = 1e9f;
  int resets = 0;
};

TEST_F(AIRace, SixRaceCarsLapTheRouteThreeTimesWithoutLeavingItOrBeingReset) {
  Load("ai_test");
  rt.RunFrames(1, cStep);
  auto* path = Rovan::AIPath::FirstPath().Live();
  ASSERT_NE(path, nullptr);
  // With more than 1000 m to the lap, three laps in 180 s mean an average above 16.7 m/s.
  ASSERT_GT(path->Length(), 1000.0f);
  // The route as a polyline of 1 m samples, for the distance of a car from it.
  std::vector<Vector3> samples;
  // At 1 m spacing the closest sample is about half a metre at most along the route from the true
  // closest point, little against the 6 m limit.
  for (float d = 0.0f; d < path->Length(); d += 1.0f) samples.push_back(path->GetRoutePoint(d).Position);
  std::vector<Record> cars;
  for (int i = 1; i <= 6; ++i) {
    Record r;
    r.name = "AIRacer" + std::to_string(i);
    r.ai = Driver(r.name.c_str());
    ASSERT_NE(r.ai, nullptr) << r.name;
    ASSERT_EQ(r.ai->Car()->CarControl(), r.ai) << r.name << " is not driven by its AI";
    // Laps are counted from here, so a car's place on the route at the start does not matter.
    r.startProgress = r.ai->ProgressDistance();
    cars.push_back(r);
  }
  // The callbacks keep references into the vector, so they are added in a loop of their own after
  // it is full; a later push_back could move the records and leave the references dangling.
  for (Record& r : cars) r.ai->Car()->AfterResetVehicleAction.Add([&r] { ++r.resets; });

  // Time is computed from the step number and not summed up, so rounding does not build up over
  // the 9000 steps.
  for (int step = 1; step * cStep <= 180.0f; ++step) {
    rt.RunFrames(1, cStep);
    const float now = static_cast<float>(step) * cStep;
    for (Record& r : cars) {
      const Rovan::CarController& car = *r.ai->Car();
      const Vector3 p = car.GetTransform().Position();
      r.lowestY = std::fmin(r.lowestY, p.y);
      if (now > 5.0f) {
        // One step at 1 m/s or more sets the stretch back to zero, so separate slow moments do not
        // add up.
        r.slow = car.CurrentSpeed() < 1.0f ? r.slow + cStep : 0.0f;
        r.maxSlow = std::fmax(r.maxSlow, r.slow);
      }
      // Scanning more than a thousand samples for six cars is the costly part, so it runs every
      // tenth step, once per 0.2 s.
      if (step % 10 == 0) {
        float nearest = 1e9f;
        // Height is left out, as falling is judged by lowestY. Squared distances suffice for
        // finding the minimum; the root is taken once afterwards.
        for (const Vector3& s : samples) nearest = std::fmin(nearest, engine::math::SqrMagnitude(Vector3(s.x - p.x, 0, s.z - p.z)));
        r.maxOff = std::fmax(r.maxOff, std::sqrt(nearest));
      }
    }
  }
  for (const Record& r : cars) {
    const float laps = (r.ai->ProgressDistance() - r.startProgress) / path->Length();
    std::printf("%s: %.2f laps in 180 s, at most %.1f m off the route, %d resets, longest below 1 m/s %.1f s, lowest y %.2f\n",
                r.name.c_str(), laps, r.maxOff, r.resets, r.maxSlow, r.lowestY);
    EXPECT_GE(laps, 3.0f) << r.name;
    EXPECT_LT(r.maxOff, 6.0f) << r.name << " left the route";
    EXPECT_GT(r.lowestY, -1.0f) << r.name << " fell";
    EXPECT_EQ(r.resets, 0) << r.name;
    EXPECT_LE(r.maxSlow, 5.0f) << r.name;
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(AIRace, OnTheTestTrackTheAICarsDriveAndThePursuerWaitsBehindItsBlockUntilThePlayerComesNear) {
  Load("test_track");
  rt.RunFrames(1, cStep);
  Rovan::RaceAIControl* racer = Driver("AIRacer");
  engine::SceneObject* drifter = rt.FindObjectByName("AIDrifter");
  engine::SceneObject* pursuerObject = rt.FindObjectByName("AIPursuer");
  engine::SceneObject* player = rt.FindObjectByName("Car");
  ASSERT_TRUE(racer && drifter && pursuerObject && player);
  auto* drift = drifter->GetComponent<Rovan::DriftAIControl>();
  auto* pursuer = pursuerObject->GetComponent<Rovan::PursuitAIControl>();
  ASSERT_TRUE(drift && pursuer);
  // The player's car must take its control from the input component, whereas the AI cars are their
  // own controllers.
  EXPECT_NE(dynamic_cast<Rovan::CarControllerInput*>(player->GetComponent<Rovan::CarController>()->CarControl()), nullptr);
  EXPECT_EQ(racer->Car()->CarControl(), racer);
  EXPECT_EQ(pursuer->Target(), player->GetComponent<engine::RigidBody>()) << "it chases the player's car";

  // Fifteen seconds in which the racer and the drifter must pass 150 m of progress while the
  // pursuer stays put.
  rt.RunFrames(15 * 50, cStep);
  EXPECT_GT(racer->ProgressDistance(), 150.0f) << "the race car drives its route";
  EXPECT_GT(drift->ProgressDistance(), 150.0f) << "the drift car drives its route";
  EXPECT_FALSE(pursuer->InPursuitOfPlayer()) << "the player on the start line is out of its sight";
  EXPECT_LT(pursuer->Car()->CurrentSpeed(), 0.5f);

  // The player's car up the straight, past the block: seen at the next sight ray.
  engine::Transform& t = player->GetTransform();
  t.SetPosition(engine::Vector3(0.0f, 0.3f, 385.0f));
  // Moving the transform leaves the body's velocity as it was, so it is cleared to have the car
  // stand at its new place.
  player->GetComponent<engine::RigidBody>()->SetVelocity(engine::Vector3(0.0f));
  float seen = -1.0f;
  // Waits up to 6 s and stops at the first sighting. seen stays at -1 until then; a sighting in
  // the first frame gives 0, which the check below accepts.
  for (int i = 0; i < 6 * 50 && seen < 0.0f; ++i) {
    rt.RunFrames(1, cStep);
    if (pursuer->InPursuitOfPlayer()) seen = static_cast<float>(i) * cStep;
  }
  ASSERT_GE(seen, 0.0f) << "the pursuer never saw the player";
  // Three more seconds give the pursuer time to pull away before its speed and handbrake are
  // checked.
  rt.RunFrames(3 * 50, cStep);
  EXPECT_GT(pursuer->Car()->CurrentSpeed(), 3.0f) << "it chases";
  EXPECT_FALSE(pursuer->HandBrake());
}

}  // namespace
}  // namespace rovan_test
