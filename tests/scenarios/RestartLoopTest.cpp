// Long runs stay flat: restarting the test track (F3) and restoring the
// player's car (F2) over and over releases what each round destroyed. The
// counters are the engine's own: objects whose memory exists, and destroyed
// objects still held. scripts/restart-soak.sh measures RSS and frame time of
// the full-length loops on the executable.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/player/GameController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

struct Counts {
  size_t zombies;
  size_t objects;
};

Counts Measure(engine::Runtime& rt) { return {rt.ZombieCount(), engine::Object::LiveCount()}; }

class RestartLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS));
    rt.RunFrames(30);
  }
  engine::Runtime rt;
};

TEST_F(RestartLoop, SceneRestartsReleaseTheOldScene) {
  Counts first{};
  for (int i = 1; i <= 40; ++i) {
    rt.LoadScene(rt.ActiveScene().BuildIndex());
    rt.RunFrames(20);
    if (i == 10) first = Measure(rt);  // past the grace: the steady state
  }
  const Counts last = Measure(rt);
  // A leak of one scene per restart would add about 3 000 objects each time.
  EXPECT_LE(last.objects, first.objects + first.objects / 50) << "first " << first.objects;
  EXPECT_LE(last.zombies, first.zombies + 16);
}

TEST_F(RestartLoop, CarRestoresReleaseTheOldCar) {
  Counts first{};
  for (int i = 1; i <= 60; ++i) {
    auto* gc = rt.FindObjectOfType<Rovan::GameController>();
    ASSERT_NE(gc, nullptr);
    gc->TryRestoreCar();
    rt.RunFrames(20);
    if (i == 10) first = Measure(rt);  // past the grace: the steady state
  }
  const Counts last = Measure(rt);
  // A leak of one car per restore would add about 340 objects each time.
  EXPECT_LE(last.objects, first.objects + first.objects / 50) << "first " << first.objects;
  EXPECT_LE(last.zombies, first.zombies + 16);
}

}  // namespace
}  // namespace rovan_test
