// The drift driver (hand brake instead of the brake pedal in a sharp turn,
// plain pedals on a straight) and the pursuit driver (noticing the player
// within 30 m through a wall, seeing it 100 m ahead only at the next sight
// ray and never behind, MinSpeed towards an aim point behind it, a scene
// without a player and a driver without configuration); and the
// configuration assets with their records and defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "AIFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/DriftAIConfig.h"
#include "game/ai/DriftAIControl.h"
#include "game/ai/PursuitAIConfig.h"
#include "game/ai/PursuitAIControl.h"

namespace rovan_test {
namespace {

using engine::Vector3;

class DriftPursuitTest : public AITest {
 protected:
  DriftPursuitTest() { Runway(); }

  engine::SceneObject& Wall(const Vector3& centre, const Vector3& size) {
    engine::SceneObject& o = Object("Wall");
    o.GetTransform().SetPosition(centre);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    return o;
  }

  Rovan::DriftAIConfigAsset& DriftConfig() {
    configs.push_back(std::make_unique<Rovan::DriftAIConfigAsset>());
    return static_cast<Rovan::DriftAIConfigAsset&>(*configs.back());
  }
  Rovan::PursuitAIConfigAsset& PursuitConfig() {
    configs.push_back(std::make_unique<Rovan::PursuitAIConfigAsset>());
    return static_cast<Rovan::PursuitAIConfigAsset&>(*configs.back());
  }

  /// The player's car: a settled hatchback tagged "Player", driven by a scripted driver.
  Rovan::CarController& Player(const Vector3& pos) {
    Rovan::CarController& car = SettledCar("Hatchback", pos);
    car.Owner().SetTag("Player");
    car.Owner().SetName("PlayerCar");
    return car;
  }

  Rovan::PursuitAIControl& Pursuer(Rovan::CarController& car, Rovan::BaseAIConfigAsset* config) {
    auto& ai = car.Owner().AddComponent<Rovan::PursuitAIControl>();
    ai.AIConfigAsset = config;
    return ai;
  }
};

TEST_F(DriftPursuitTest, DriftPullsTheHandBrakeInASharpTurnAndUsesPlainPedalsOnAStraight) {
  // A route that turns hard right 5 m ahead; the car comes in at 20 m/s.
  Rovan::AIPath& path = Route({{{0, 0, -50}, 0, 0, 10}, {{0, 0, 5}, 0, 0, 10}, {{30, 0, 5}, 0, 0, 10},
                               {{80, 0, 5}, 0, 0, 10}},
                              false);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  auto& ai = car.Owner().AddComponent<Rovan::DriftAIControl>();
  ai.AIPath = &path;
  ai.AIConfigAsset = &DriftConfig();
  Step();
  car.RB()->SetVelocity(Vector3(0, 0, 20));
  Step();
  // 20 m/s: points at 5 + 10 and 11 + 12 m along: both round the corner, far right.
  ASSERT_GT(ai.LookAngle(), 30.0f);
  ASSERT_LT(car.VelocityAngle(), 15.0f);
  // Limit 10 at 20 m/s: pedal -0.5, so the hand brake, no brake pedal, no throttle.
  EXPECT_TRUE(ai.HandBrake());
  EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
  EXPECT_FLOAT_EQ(ai.BrakeReverse(), 0.0f);
  EXPECT_FLOAT_EQ(ai.Horizontal(), 1.0f);

  // On a straight: no hand brake, the pedal within [-1, 1].
  Rovan::AIPath& straight = Straight(20.0f, -50.0f, 950.0f, 15.0f);
  Rovan::CarController& other = SettledCar("Hatchback", Vector3(20, 0, 0));
  auto& ai2 = other.Owner().AddComponent<Rovan::DriftAIControl>();
  ai2.AIPath = &straight;
  ai2.AIConfigAsset = &DriftConfig();
  for (float v : {0.0f, 10.0f, 30.0f}) {
    other.RB()->SetVelocity(Vector3(0, 0, v));
    Step();
    EXPECT_FALSE(ai2.HandBrake()) << v;
    EXPECT_LE(ai2.Acceleration(), 1.0f);
    EXPECT_LE(ai2.BrakeReverse(), 1.0f);
    if (v == 30.0f) {
      EXPECT_NEAR(ai2.BrakeReverse(), 0.5f, 1e-3f) << "limit 15 at 30 m/s";
    }
    if (v == 0.0f) {
      EXPECT_FLOAT_EQ(ai2.Acceleration(), 1.0f);
    }
  }
}

TEST_F(DriftPursuitTest, PursuitNoticesWithin30MetresEvenBehindAWall) {
  Rovan::CarController& player = Player(Vector3(0, 0, 25));
  Wall(Vector3(0, 1.5f, 12), Vector3(20, 3, 1));
  Rovan::CarController& car = SettledCar("Suv", Vector3(0, 0, 0));
  Rovan::PursuitAIControl& ai = Pursuer(car, &PursuitConfig());
  Step();
  EXPECT_EQ(ai.Target(), player.RB());
  EXPECT_TRUE(ai.InPursuitOfPlayer()) << "within 30 m no sight ray is needed";
  Step();
  EXPECT_FALSE(ai.HandBrake());
  EXPECT_GT(ai.Acceleration(), 0.0f);
}

TEST_F(DriftPursuitTest, PursuitSeesThePlayerAheadOnlyAtTheNextSightRayAndNeverBehind) {
  // Ahead: the first sight ray goes at the first step; moved into view just
  // after, the player is seen only at the next ray, 5 s later.
  Rovan::CarController& player = Player(Vector3(0, 0, 100));
  engine::SceneObject& wall = Wall(Vector3(0, 1.5f, 50), Vector3(20, 3, 1));
  Rovan::CarController& car = SettledCar("Suv", Vector3(0, 0, 0));
  Run(5.1f - rt.GetTime().TimeF());  // the first sight ray is due at once (5 s after time 0)
  Rovan::PursuitAIControl& ai = Pursuer(car, &PursuitConfig());
  Step();
  ASSERT_TRUE(ai.SightHit().Hit());
  EXPECT_FALSE(ai.SightHit().RigidBody) << "it hit the wall";
  EXPECT_FALSE(ai.InPursuitOfPlayer()) << "the wall blocks the view";
  EXPECT_TRUE(ai.HandBrake());
  EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
  rt.Destroy(wall);
  const float start = rt.GetTime().TimeF();
  const float seenAfter = RunUntil([&] { return ai.InPursuitOfPlayer(); }, 7.0f);
  ASSERT_GE(seenAfter, 0.0f) << "never saw the player in clear view";
  EXPECT_NEAR(rt.GetTime().TimeF() - start, 5.0f, 0.1f);
  EXPECT_EQ(ai.SightHit().RigidBody.Live(), player.RB());

  // Behind: 100 m behind the car, in clear view, never.
  Rovan::CarController& other = SettledCar("Suv", Vector3(30, 0, 100));
  player.RB()->SetPosition(Vector3(30, 0.3f, 0));
  player.GetTransform().SetPosition(Vector3(30, 0.3f, 0));
  configs.push_back(std::make_unique<Rovan::PursuitAIConfigAsset>());
  // The first driver found the player first; this one looks for the same tag.
  Rovan::PursuitAIControl& back = Pursuer(other, configs.back().get());
  Run(11.0f);
  EXPECT_FALSE(back.InPursuitOfPlayer());
  EXPECT_TRUE(back.HandBrake());
}

TEST_F(DriftPursuitTest, APursuerWhoseAimIsBehindItDrivesAtMinSpeed) {
  Rovan::CarController& player = Player(Vector3(0, 0, -20));
  Rovan::CarController& car = SettledCar("Suv", Vector3(0, 0, 0));
  Rovan::PursuitAIConfigAsset& config = PursuitConfig();
  Rovan::PursuitAIControl& ai = Pursuer(car, &config);
  Step();
  ASSERT_TRUE(ai.InPursuitOfPlayer());
  Step();
  EXPECT_FLOAT_EQ(ai.TargetSpeed(), config.AIConfig.MinSpeed);
  (void)player;
}

TEST_F(DriftPursuitTest, WithoutAPlayerItWaitsAndWithoutConfigurationItUsesTheDefaults) {
  engine::LogCapture log(false);
  Rovan::CarController& car = SettledCar("Suv", Vector3(0, 0, 0));
  Rovan::PursuitAIControl& ai = Pursuer(car, nullptr);
  Run(2.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIConfigAsset is Null"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no object tagged \"Player\""), 1);
  EXPECT_EQ(car.CarControl(), &ai) << "the car stays bound to its driver";
  EXPECT_TRUE(ai.HandBrake());
  EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
  EXPECT_FLOAT_EQ(ai.PursuitConfig().VisibilityAreaIgnoreObstacle, 30.0f);

  // A player appears later: found at the next sight interval, and chased with the default configuration.
  Player(Vector3(0, 0, 20));
  ASSERT_GE(RunUntil([&] { return ai.InPursuitOfPlayer(); }, 6.0f), 0.0f);
  Step(5);
  EXPECT_GT(ai.Acceleration(), 0.0f);
  EXPECT_GE(ai.TargetSpeed(), Rovan::BaseAIConfig{}.MinSpeed);
  EXPECT_LE(ai.TargetSpeed(), Rovan::BaseAIConfig{}.MaxSpeed);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no object tagged \"Player\""), 1) << "reported once";
}

TEST_F(DriftPursuitTest, ConfigurationAssetsCarryTheirRecordAndDefaults) {
  const Rovan::PursuitAIConfig pursuit;
  EXPECT_EQ(pursuit.ObstacleHitMask.bits, 179457u);
  for (int layer : {0, 8, 10, 11, 12, 13, 15, 17}) EXPECT_TRUE(pursuit.ObstacleHitMask.Contains(layer)) << layer;
  EXPECT_FALSE(pursuit.ObstacleHitMask.Contains(9));
  const Rovan::BaseAIConfig base;
  EXPECT_FLOAT_EQ(base.MaxSpeed, 80.0f);
  EXPECT_FLOAT_EQ(base.BetweenReverseTimeForReset, 6.0f);
  EXPECT_FLOAT_EQ(Rovan::RaceAIConfig{}.AdditionalHitDellayTime, 0.6f);
  EXPECT_FLOAT_EQ(Rovan::DriftAIConfig{}.HitDellayTime, 0.5f);

  // The game's assets load as their own types and are told apart by a type test.
  const struct {
    const char* path;
    bool race, drift, pursuit;
  } files[] = {{"ai/RaceAI.json", true, false, false},
               {"ai/DriftAI.json", false, true, false},
               {"ai/PursuitAI.json", false, false, true}};
  for (const auto& f : files) {
    engine::Ref<Rovan::BaseAIConfigAsset> asset(rt.Assets().Load<Rovan::BaseAIConfigAsset>(f.path));
    ASSERT_TRUE(asset) << f.path;
    EXPECT_EQ(static_cast<bool>(asset.As<Rovan::RaceAIConfigAsset>()), f.race) << f.path;
    EXPECT_EQ(static_cast<bool>(asset.As<Rovan::DriftAIConfigAsset>()), f.drift) << f.path;
    EXPECT_EQ(static_cast<bool>(asset.As<Rovan::PursuitAIConfigAsset>()), f.pursuit) << f.path;
  }
  auto* pursuitAsset = rt.Assets().Load<Rovan::PursuitAIConfigAsset>("ai/PursuitAI.json");
  ASSERT_NE(pursuitAsset, nullptr);
  EXPECT_EQ(pursuitAsset->PursuitAIConfig.ObstacleHitMask.bits, 179457u);
}

}  // namespace
}  // namespace rovan_test
