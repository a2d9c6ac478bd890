// The drivers' fixed steps allocate nothing: race and drift cars following a
// route behind a slower car (their rays hit it, offsets move) and a pursuit
// car chasing the player's car. Its own executable, because it replaces the
// global operator new and delete to count every allocation of the process.
#include <gtest/gtest.h>

#include "../GameDataTypes.h"
#include "AIFixture.h"
#include "game/ai/DriftAIControl.h"
#include "game/ai/PursuitAIControl.h"
#include "tests/support/CountingAllocator.h"

namespace rovan_test {
namespace {

using engine::Vector3;

class AIAllocTest : public AITest {
 protected:
  AIAllocTest() { RegisterGameDataTypes(); }
};

TEST_F(AIAllocTest, DrivingRacingDriftingAndChasingDoNotAllocate) {
  Runway();
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 1950.0f, 20.0f, 3.0f, 3.0f);
  Rovan::CarController& slow = SettledCar("Suv", Vector3(0, 0, 30));
  Rovan::CarController& fast = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::CarController& drifter = SettledCar("Hatchback", Vector3(0, 0, -20));
  Rovan::CarController& player = SettledCar("Hatchback", Vector3(30, 0, 20));
  player.Owner().SetTag("Player");
  Rovan::CarController& chaser = SettledCar("Suv", Vector3(30, 0, 0));
  Rovan::RaceAIConfigAsset& slowConfig = RaceConfig();
  slowConfig.AIConfig.MaxSpeed = 8.0f;
  RaceDriver(slow, &path, &slowConfig);
  Rovan::RaceAIControl& race = RaceDriver(fast, &path, &RaceConfig());
  auto& drift = drifter.Owner().AddComponent<Rovan::DriftAIControl>();
  drift.AIPath = &path;
  drift.AIConfigAsset = &RaceConfig();
  auto& pursuit = chaser.Owner().AddComponent<Rovan::PursuitAIControl>();
  pursuit.AIConfigAsset = &RaceConfig();
  driver->Hold({0.0f, 0.6f, 0.0f, 0.0f, 0.0f, false, false});  // the player drives off
  Step(120);
  ASSERT_TRUE(pursuit.InPursuitOfPlayer());
  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use
  // The drivers' steps alone (the car's own step is not under test here):
  // taken out of the engine's dispatch and called once before each frame.
  Rovan::BaseAIControl* drivers[] = {slow.GetComponent<Rovan::RaceAIControl>(), &race, &drift, &pursuit};
  for (Rovan::BaseAIControl* d : drivers) d->SetEnabled(false);
  long allocations = 0;
  bool rayHit = false;
  for (int i = 0; i < 400; ++i) {
    const long before = gAllocations.load();
    for (Rovan::BaseAIControl* d : drivers) d->OnFixedStep();
    allocations += gAllocations.load() - before;
    Step();
    rayHit = rayHit || race.MainHitResults()[0].Hit() || race.MainHitResults()[1].Hit() || race.MainHitResults()[2].Hit();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(rayHit) << "the race car's rays never met the slower car";
  EXPECT_GT(drift.ProgressDistance(), 50.0f);
}

}  // namespace
}  // namespace rovan_test
