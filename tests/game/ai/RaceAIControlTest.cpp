// The race driver on a car on the runway: the target speed and pedal table,
// the turn slow-down, slowing behind a slower body, the lateral offset rules
// from the rays, the stuck -> reverse -> reset timing, the end of an open
// route; and the driver base: refused starts, FirstPath, boost zones, two
// drivers placed on one spot, a zero speed wish at rest and the player input
// leaving an AI car alone.
#include <gtest/gtest.h>

#include <cmath>

#include "AIFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"
#include "game/ai/AIDebugView.h"
#include "game/ai/AITrigger.h"
#include "game/player/CarControllerInput.h"
#include "game/player/GamePlayerTypes.h"

namespace rovan_test {
namespace {

using engine::Vector3;

class RaceAITest : public AITest {
 protected:
  RaceAITest() { Runway(); }

  /// A box collider (with a gravity-free body when `moving`) whose near face lies at z = face.
  engine::SceneObject& Obstacle(float x0, float x1, float face, bool body, float depth = 2.0f) {
    engine::SceneObject& o = Object("Obstacle");
    o.GetTransform().SetPosition(Vector3(0.5f * (x0 + x1), 1.1f, face + 0.5f * depth));
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(Vector3(x1 - x0, 2.0f, depth));
    if (body) o.AddComponent<engine::RigidBody>().SetUseGravity(false);
    return o;
  }

  /// Inward tilt of a front ray: cos of its angle to the car's axis.
  static float FrontRayCos(const Rovan::CarController& car, const Rovan::RaceAIConfig& cfg) {
    const float x = car.Bounds().Size().x * 0.5f + cfg.OffsetForMainHitPoints;
    return cfg.ObstacleHitDistance / std::hypot(x * cfg.OffsetForMainHitDirections, cfg.ObstacleHitDistance);
  }
};

TEST_F(RaceAITest, TargetSpeedFollowsTheLimitAndThePedalTheRatio) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 1450.0f, 20.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  const struct {
    float speed, acceleration, brake;
  } table[] = {{0.0f, 1.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {25.0f, 0.0f, 0.2f}, {10.0f, 1.0f, 0.0f}};
  for (const auto& row : table) {
    car.RB()->SetVelocity(Vector3(0, 0, row.speed));
    Step();
    EXPECT_EQ(car.CarControl(), &ai);
    // The settled car's heading is straight up to thousandths of a degree.
    EXPECT_NEAR(ai.DesiredSpeed(), 20.0f, 0.01f) << row.speed;
    EXPECT_NEAR(ai.Acceleration(), row.acceleration, 1e-3f) << row.speed;
    EXPECT_NEAR(ai.BrakeReverse(), row.brake, 1e-3f) << row.speed;
  }
}

TEST_F(RaceAITest, ATurnPointFifteenDegreesOffHalvesTheSpeedAboveMinimum) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f, 20.0f);
  Rovan::CarController& car = Car("Hatchback", Vector3(0, 0, 0));
  car.GetTransform().SetRotation(engine::math::Euler(0.0f, 15.0f, 0.0f));
  StartAndSettle(car);
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  Step();
  // k = |1 - 15/30| = 0.5: 6 + 0.5 (20 - 6).
  EXPECT_NEAR(ai.DesiredSpeed(), 13.0f, 0.1f);
  EXPECT_LT(ai.Horizontal(), 0.0f) << "the route lies to the car's left";
}

TEST_F(RaceAITest, ASlowerBodyEightMetresAheadCapsTheTargetAtFifteenAndAHalf) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f, 20.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  const Rovan::RaceAIConfig defaults;
  // Only the front-right ray reaches it (the centre ray is 7.5 m long and aims at x = 0).
  const float front = car.Bounds().Size().z * 0.5f;
  engine::SceneObject& slow = Obstacle(0.4f, 4.5f, front + 8.0f * FrontRayCos(car, defaults), true);
  auto* body = slow.GetComponent<engine::RigidBody>();
  body->SetVelocity(Vector3(0, 0, 5));
  Step();  // start step, forward step without rays, then the first cast
  ASSERT_TRUE(ai.MainHitResults()[1].Hit());
  EXPECT_FALSE(ai.MainHitResults()[2].Hit());
  EXPECT_NEAR(ai.MainHitResults()[1].Distance, 8.0f, 0.05f);
  body->SetVelocity(Vector3(0, 0, 5));
  Step();
  // u' = lerp(5, 20, 0.5) = 12.5; factor clamp01((8 - 2) / 15) = 0.4; 12.5 + 0.4 * 7.5.
  EXPECT_NEAR(ai.DesiredSpeed(), 15.5f, 0.1f);
}

TEST_F(RaceAITest, OffsetMovesAwayFromAFrontLeftHitAndBackWhenTheSideIsClear) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f, 20.0f, 3.0f, 3.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  const Rovan::RaceAIConfig defaults;
  const float front = car.Bounds().Size().z * 0.5f;
  const float x = car.Bounds().Size().x * 0.5f + defaults.OffsetForMainHitPoints;
  // A static post (no body) only the front-left ray meets, 5 m ahead.
  engine::SceneObject& post = Obstacle(-x - 0.6f, -x + 0.6f, front + 5.0f, false, 0.5f);
  Step();
  ASSERT_TRUE(ai.MainHitResults()[0].Hit());
  ASSERT_FALSE(ai.MainHitResults()[1].Hit());
  ASSERT_FALSE(ai.MainHitResults()[2].Hit());
  const float perStep = 0.2f * cStep * defaults.ChangeHorizontalOffsetSpeed;  // no body: rate 0.2
  for (int i = 1; i <= 10; ++i) {
    Step();
    EXPECT_NEAR(ai.CurrentHorizontalOffset(), perStep * static_cast<float>(i), 1e-5f) << "step " << i;
  }

  // Clear ahead, offset 2 to the right, nothing on the left: back towards the route.
  rt.Destroy(post);
  Step(25);  // the next forward cast finds nothing
  ai.SetCurrentHorizontalOffset(2.0f);
  Step();
  const float before = ai.CurrentHorizontalOffset();
  EXPECT_NEAR(before, 2.0f - perStep, 1e-5f);
  Step(10);
  EXPECT_NEAR(ai.CurrentHorizontalOffset(), before - 10.0f * perStep, 1e-5f);
}

TEST_F(RaceAITest, HeldStillItReversesAfterTwoSecondsThenResetsWhenStuckAgainSoon) {
  // The route runs 1 m to the right, so the forward steering is not zero.
  Rovan::AIPath& path = Straight(1.0f, -50.0f, 450.0f, 20.0f, 0.0f, 0.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Run(5.0f - rt.GetTime().TimeF());  // past the first 6 s, where a stuck driver resets at once
  // Walls just ahead and just behind hold the car still whichever way it drives.
  const float half = car.Bounds().Size().z * 0.5f;
  Obstacle(-6.0f, 6.0f, half + 0.3f, false, 1.0f);
  Obstacle(-6.0f, 6.0f, -half - 1.3f, false, 1.0f);
  int resets = 0;
  car.AfterResetVehicleAction.Add([&] { ++resets; });
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  float stuckSince = -1.0f, reverseAt = -1.0f, forwardAgainAt = -1.0f, resetAt = -1.0f;
  for (int i = 0; i < 800 && resetAt < 0.0f; ++i) {
    const bool wasReverse = ai.InReverse();
    const float steer = ai.Horizontal();
    const float timer = ai.ReverseTimerValue();
    Step();
    const float now = rt.GetTime().TimeF();
    if (!wasReverse && !ai.InReverse() && timer == 0.0f && ai.ReverseTimerValue() > 0.0f) stuckSince = now;
    if (!wasReverse && ai.InReverse() && reverseAt < 0.0f) {
      reverseAt = now;
      EXPECT_NEAR(ai.Horizontal(), -steer, 0.02f) << "steering mirrored";
      EXPECT_GT(std::fabs(steer), 0.05f);
      EXPECT_FLOAT_EQ(ai.BrakeReverse(), 1.0f) << "the full pedal magnitude onto the reverse pedal";
      EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
      EXPECT_NEAR(reverseAt - stuckSince, 2.0f, 2.5f * cStep);
    }
    if (wasReverse && !ai.InReverse() && forwardAgainAt < 0.0f) forwardAgainAt = now;
    if (resets > 0) resetAt = now;
  }
  ASSERT_GT(reverseAt, 0.0f) << "never reversed";
  ASSERT_GT(forwardAgainAt, 0.0f);
  EXPECT_NEAR(forwardAgainAt - reverseAt, 2.0f, 2.5f * cStep);
  ASSERT_EQ(resets, 1) << "stuck again within 6 s of reversing must reset the car";
  // After another 2 s of being stuck (the car may bounce off the wall for a moment first).
  EXPECT_GE(resetAt - forwardAgainAt, 2.0f);
  EXPECT_LE(resetAt - forwardAgainAt, 6.0f);
  EXPECT_FALSE(ai.InReverse());
}

TEST_F(RaceAITest, TheFasterOfTwoCarsOvertakesInsideTheZoneWithoutTouching) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 1950.0f, 18.0f, 3.0f, 3.0f);
  Rovan::CarController& slow = SettledCar("Suv", Vector3(0, 0, 40));
  Rovan::CarController& fast = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIConfigAsset& slowConfig = RaceConfig();
  slowConfig.AIConfig.MaxSpeed = 10.0f;
  slowConfig.AIConfig.MinSpeed = 4.0f;
  RaceDriver(slow, &path, &slowConfig);
  // A patient overtaker that looks far ahead: it slows to the other car's
  // speed while it moves out, instead of closing at full speed.
  Rovan::RaceAIConfigAsset& fastConfig = RaceConfig();
  fastConfig.RaceAIConfig.Aggressiveness = 0.2f;
  fastConfig.RaceAIConfig.ObstacleHitDistance = 25.0f;
  Rovan::RaceAIControl& overtaker = RaceDriver(fast, &path, &fastConfig);
  int contacts = 0;
  fast.CollisionAction.Add([&](Rovan::VehicleController*, const engine::Collision& c) {
    if (c.sceneObject == &slow.Owner()) ++contacts;
  });
  float widest = 0.0f, passedAt = -1.0f, maxOffset = 0.0f;
  for (int i = 0; i < 60 * 50 && passedAt < 0.0f; ++i) {
    Step();
    const Vector3 f = fast.GetTransform().Position(), s = slow.GetTransform().Position();
    widest = std::fmax(widest, std::fabs(f.x));
    maxOffset = std::fmax(maxOffset, std::fabs(overtaker.CurrentHorizontalOffset()));
    if (f.z > s.z + fast.Bounds().Size().z + 3.0f) passedAt = rt.GetTime().TimeF();
  }
  ASSERT_GT(passedAt, 0.0f) << "the faster car never got past";
  EXPECT_EQ(contacts, 0) << "it touched the car it overtook";
  EXPECT_GT(maxOffset, 1.0f) << "it overtook without moving out";
  EXPECT_LE(maxOffset, 3.0f) << "the offset stays inside the zone";
  EXPECT_LT(widest, 3.0f + 1.0f);
  // Past and clear on the left, it returns to the route.
  Run(6.0f);
  EXPECT_LT(std::fabs(overtaker.CurrentHorizontalOffset()), maxOffset);
}

TEST_F(RaceAITest, TheDebugViewDrawsTheRaysTargetsOffsetAndSpeeds) {
  if (!engine::DebugDraw::cCompiledIn) GTEST_SKIP() << "debug tools are compiled out of this build";
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::AIDebugView::SetEnabled(true);
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  Step(3);
  Rovan::AIDebugView::SetEnabled(false);
  const auto lines = engine::RenderSystem::Of(rt).Backend().Debug().Lines();
  // Five rays, the line to the aim point, the offset line, three spheres of
  // three 24-segment circles and two speed bars.
  EXPECT_EQ(lines.size(), 5u + 2u + 3u * 72u + 2u);
  int rays = 0, nearAim = 0;
  for (const engine::DebugLine& l : lines) {
    for (int i = 0; i < 3; ++i)
      if (engine::math::Distance(l.from, ai.MainHitResults()[static_cast<size_t>(i)].From) < 1e-4f) ++rays;
    if (engine::math::Distance(l.from, ai.AimPoint()) < 0.6f) ++nearAim;
  }
  EXPECT_EQ(rays, 3);
  EXPECT_GE(nearAim, 72) << "a sphere round the offset target";

  // Destroyed, the driver leaves the frames it drew into.
  rt.Destroy(ai);
  Step(2);
  EXPECT_TRUE(engine::RenderSystem::Of(rt).Backend().Debug().Lines().empty());
}

TEST_F(RaceAITest, AtTheEndOfAnOpenRouteTheHandBrakeHoldsTheCar) {
  Rovan::AIPath& path = Route({{{0, 0, -20}}, {{0, 0, 10}}, {{0, 0, 40}}}, false);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  Step();
  EXPECT_FALSE(ai.Finished());
  ASSERT_GE(RunUntil([&] { return ai.Finished(); }, 20.0f), 0.0f) << "never reached the end";
  Step();
  EXPECT_TRUE(ai.HandBrake());
  EXPECT_FLOAT_EQ(ai.Horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
  EXPECT_FLOAT_EQ(ai.BrakeReverse(), 0.0f);
  EXPECT_GE(ai.ProgressDistance(), path.Length());
}

TEST_F(RaceAITest, StartFindsTheNearestSampleAndProgressCatchesUpWithTheCar) {
  // 100 m rectangle; the car stands beside the middle of its first side.
  Rovan::AIPath& path = Route({{{0, 0, 0}}, {{0, 0, 40}}, {{-10, 0, 40}}, {{-10, 0, 0}}});
  ASSERT_FLOAT_EQ(path.Length(), 100.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(3.0f, 0, 19.8f));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  car.SetCarControl(driver);
  Step();
  EXPECT_FLOAT_EQ(ai.ProgressDistance(), 20.0f);

  // Progress put back behind the car catches up within one step, in 0.5 m steps.
  ai.SetProgressDistance(3.0f);
  Step();
  const float p = ai.ProgressDistance();
  EXPECT_GE(p, 20.0f);
  EXPECT_LE(p, 21.5f);
  EXPECT_FLOAT_EQ(std::fmod(p - 3.0f, 0.5f), 0.0f);
}

TEST_F(RaceAITest, RefusedStartsLeaveTheCarToItsDriver) {
  engine::LogCapture log(false);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  // No route anywhere.
  Rovan::RaceAIControl& noRoute = RaceDriver(car, nullptr, &RaceConfig());
  Step();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIPath not found"), 1);
  EXPECT_FALSE(noRoute.Enabled());
  EXPECT_EQ(car.CarControl(), driver);
  rt.Destroy(noRoute);
  // A route, but no configuration on the driver nor on the route.
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f);
  Rovan::RaceAIControl& noConfig = RaceDriver(car, nullptr, nullptr);
  Step();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIConfig not found"), 1);
  EXPECT_FALSE(noConfig.Enabled());
  EXPECT_EQ(car.CarControl(), driver);
  rt.Destroy(noConfig);
  // A route of one waypoint cannot be driven.
  Rovan::AIPath& single = Route({{{0, 0, 10}}}, true, "Single");
  Rovan::RaceAIControl& onSingle = RaceDriver(car, &single, &RaceConfig());
  Step();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "route Single has fewer than 2 waypoints"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIPath not found"), 2);
  EXPECT_FALSE(onSingle.Enabled());
  EXPECT_EQ(car.CarControl(), driver);
  rt.Destroy(onSingle);
  // No route of its own: the scene's first route, with the route's configuration.
  path.AIConfigAsset = &RaceConfig();
  Rovan::RaceAIControl& fromScene = RaceDriver(car, nullptr, nullptr);
  Step();
  EXPECT_EQ(fromScene.AIPath.Live(), &path);
  EXPECT_EQ(fromScene.AIConfigAsset.Get(), path.AIConfigAsset.Get());
  EXPECT_EQ(car.CarControl(), &fromScene);
}

TEST_F(RaceAITest, BoostZonesSwitchTheBoostOnEntryAndOffOnLeaving) {
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 950.0f, 25.0f);
  // A zone across the route from z = 30 to 50, on the ignore-ray-cast layer.
  engine::SceneObject& zone = Object("BoostZone");
  zone.SetLayer(engine::Layers::cIgnoreRaycast);
  zone.GetTransform().SetPosition(Vector3(0, 1, 40));
  auto& trigger = zone.AddComponent<engine::BoxCollider>();
  trigger.SetTrigger(true);
  trigger.SetSize(Vector3(12, 2, 20));
  auto& boost = zone.AddComponent<Rovan::AITrigger>();
  boost.BoostProbability = 1.0f;
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  bool onInside = false, offAfter = false;
  for (int i = 0; i < 1000; ++i) {
    Step();
    const float z = car.GetTransform().Position().z;
    if (z > 36.0f && z < 44.0f && ai.Boost()) onInside = true;
    if (z > 60.0f) {
      offAfter = !ai.Boost() && ai.ActiveTriggerZone() == nullptr;
      break;
    }
  }
  EXPECT_TRUE(onInside);
  EXPECT_TRUE(offAfter);

  // Entering a 0.3 zone switches the boost on in about 30 % of entries; a zone of 0 never does.
  Rovan::AITrigger& third = Object("Third").AddComponent<Rovan::AITrigger>();
  third.BoostProbability = 0.3f;
  Rovan::AITrigger& zero = Object("Zero").AddComponent<Rovan::AITrigger>();
  int on = 0;
  for (int i = 0; i < 2000; ++i) {
    ai.SetActiveTrigger(&third);
    on += ai.Boost() ? 1 : 0;
    ai.SetActiveTrigger(nullptr);
    EXPECT_FALSE(ai.Boost());
  }
  EXPECT_NEAR(on / 2000.0, 0.3, 0.04);
  ai.SetActiveTrigger(&zero);
  EXPECT_FALSE(ai.Boost());
}

TEST_F(RaceAITest, TwoDriversOnOneSpotStartOneBehindTheOther) {
  engine::LogCapture log(false);
  Rovan::AIPath& path = Straight(0.0f, -100.0f, 900.0f, 15.0f);
  Rovan::CarController& a = Car("Hatchback", Vector3(0, 0.05f, 0));
  Rovan::CarController& b = Car("Hatchback", Vector3(0, 0.05f, 0));
  b.Owner().SetName("Second");
  Rovan::RaceAIControl& first = RaceDriver(a, &path, &RaceConfig());
  Rovan::RaceAIControl& second = RaceDriver(b, &path, &RaceConfig());
  Step();
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Second starts on the same spot as"), 1);
  const float gap = a.GetTransform().Position().z - b.GetTransform().Position().z;
  EXPECT_NEAR(gap, b.Bounds().Size().z + 2.0f, 0.05f) << "the later one moves back by its length and 2 m";
  EXPECT_LT(second.ProgressDistance(), first.ProgressDistance());
  int contacts = 0;
  b.CollisionAction.Add([&](Rovan::VehicleController*, const engine::Collision& c) {
    if (c.sceneObject == &a.Owner()) ++contacts;
  });
  Run(6.0f);
  EXPECT_EQ(contacts, 0);
  EXPECT_GT(a.GetTransform().Position().z, 10.0f);
  EXPECT_GT(b.GetTransform().Position().z, 5.0f);
}

TEST_F(RaceAITest, AZeroSpeedWishAtRestHoldsStillWithoutPedals) {
  engine::LogCapture log(false);
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f, 0.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  Run(3.0f);
  EXPECT_FLOAT_EQ(ai.Acceleration(), 0.0f);
  EXPECT_FLOAT_EQ(ai.BrakeReverse(), 0.0f) << "a brake pedal at rest would engage reverse";
  EXPECT_LT(car.CurrentSpeed(), 0.2f);
  EXPECT_FALSE(ai.InReverse());
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "desired speed 0 at rest"), 1);
}

TEST_F(RaceAITest, ThePlayersInputLeavesARouteDriverInItsSeat) {
  Rovan::RegisterGamePlayerTypes();
  Rovan::AIPath& path = Straight(0.0f, -50.0f, 450.0f);
  Rovan::CarController& car = SettledCar("Hatchback", Vector3(0, 0, 0));
  Rovan::RaceAIControl& ai = RaceDriver(car, &path, &RaceConfig());
  Step();
  auto& input = Object("Input").AddComponent<Rovan::CarControllerInput>();
  ASSERT_TRUE(input.Initialize(&car));
  EXPECT_EQ(car.CarControl(), &ai);
  input.Uninitialize();
  EXPECT_EQ(car.CarControl(), &ai) << "unbinding clears only the input itself";

  // A driver that disabled itself never drives: the player takes the car.
  Rovan::CarController& other = SettledCar("Hatchback", Vector3(10, 0, 0));
  auto& failed = RaceDriver(other, nullptr, nullptr);
  rt.Destroy(path.Owner());
  Step();
  ASSERT_FALSE(failed.Enabled());
  ASSERT_TRUE(input.Initialize(&other));
  EXPECT_EQ(other.CarControl(), &input);
}

}  // namespace
}  // namespace rovan_test
