// Binding a player component: the start call binds the authored vehicle or
// hides the object, a missing vehicle is refused with the error line, and a
// second binding unbinds the first through the virtual Uninitialize.
#include "../vehicle/VehicleFixture.h"
#include "engine/core/Log.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/InitializePlayer.h"

namespace rovan_test {
namespace {

// Counts every Uninitialize call, including those that Initialize makes through the virtual
// method, and forwards to the base so that the unbinding really happens. SetTarget fills in the
// vehicle that the start call binds, so it must run before the first Step.
class CountingPlayer : public Rovan::InitializePlayer {
 public:
  int uninitialized = 0;
  void Uninitialize() override {
    ++uninitialized;
    Rovan::InitializePlayer::Uninitialize();
  }
  void SetTarget(Rovan::VehicleController* v) { TargetVehicle.Reset(v); }
};

class InitializePlayerTest : public VehicleTest {
 protected:
  InitializePlayerTest() { Rovan::RegisterGamePlayerTypes(); }
};

TEST_F(InitializePlayerTest, StartBindsTheTargetOrHidesTheObject) {
  Ground();
  Rovan::VehicleController& car = TestCar(engine::Vector3(0, 0.05f, 0));
  auto& bound = Object("Bound").AddComponent<CountingPlayer>();
  bound.SetTarget(&car);
  // Left without a target, so the same Step runs the other branch of the start call.
  auto& idle = Object("Idle").AddComponent<CountingPlayer>();
  Step();
  EXPECT_TRUE(bound.IsInitialized());
  EXPECT_EQ(bound.Vehicle(), &car);
  EXPECT_TRUE(bound.Owner().ActiveSelf());
  EXPECT_FALSE(idle.IsInitialized());
  EXPECT_FALSE(idle.Owner().ActiveSelf()) << "waits hidden until something binds it";

  EXPECT_TRUE(idle.Initialize(&car));
  EXPECT_TRUE(idle.Owner().ActiveSelf());
  // Neither hiding the object at the start nor the first binding goes through Uninitialize; only
  // an existing binding is undone.
  EXPECT_EQ(idle.uninitialized, 0);
  // Passing the same vehicle again is no shortcut: it is still unbound and bound anew, which
  // raises the count to 1.
  EXPECT_TRUE(idle.Initialize(&car));
  EXPECT_EQ(idle.uninitialized, 1) << "rebinding unbinds first";
  idle.Uninitialize();
  EXPECT_FALSE(idle.IsInitialized());
  EXPECT_EQ(idle.Vehicle(), nullptr);
  EXPECT_FALSE(idle.Owner().ActiveSelf());
}

TEST_F(InitializePlayerTest, NoVehicleIsRefusedWithTheErrorLine) {
  Ground();
  Rovan::VehicleController& car = TestCar(engine::Vector3(0, 0.05f, 0));
  auto& player = Object("Player").AddComponent<CountingPlayer>();
  player.SetTarget(&car);
  Step();
  ASSERT_TRUE(player.IsInitialized());
  // Begun after the successful binding, so the count below covers only the refused call.
  engine::LogCapture log;
  // The order inside the call shows in the results: the old binding is dropped, which hides the
  // object, then the object is activated, and only then is the null vehicle refused. It ends up
  // active but unbound.
  EXPECT_FALSE(player.Initialize(nullptr));
  EXPECT_EQ(player.uninitialized, 1) << "the old binding is dropped first";
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Error initialize player: Car is null"), 1);
  EXPECT_FALSE(player.IsInitialized());
  EXPECT_TRUE(player.Owner().ActiveSelf()) << "activated before the check, as a bind attempt does";
}

}  // namespace
}  // namespace rovan_test
