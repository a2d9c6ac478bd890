// The car's engine and gearbox: the formulas on their own, then the start
// sequence, rev limiter, backfire and the gear changes of a real car on the
// runway.
#include <cmath>
#include <string>
#include <vector>

#include "CarFixture.h"
#include "engine/core/Log.h"
#include "game/vehicle/CarMath.h"

using namespace rovan_test;
using Rovan::CarController;
namespace CarMath = Rovan::CarMath;

// --- Formulas ---

TEST(CarMath, GearRatioTable) {
  Rovan::GearboxConfig g;
  g.GearsRatio = {3.5f, 2.1f, 1.4f, 1.0f};
  g.MainRatio = 3.4f;
  g.ReversGearRatio = 3.0f;
  std::vector<float> all;
  CarMath::BuildAllGearsRatio(g, all);
  const std::vector<float> expected{-10.2f, 0.0f, 11.9f, 7.14f, 4.76f, 3.4f};
  ASSERT_EQ(all.size(), expected.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i], expected[i], 1e-4f) << i;
}

TEST(CarMath, EngineTargetAndLimits) {
  // Coupled through a gear of overall ratio 10; free revving in neutral; reverse without a reverse gear.
  EXPECT_FLOAT_EQ(CarMath::EngineTarget(1, true, 500.0f, 10.0f, false, 700.0f, 1.0f), 5000.0f);
  EXPECT_FLOAT_EQ(CarMath::EngineTarget(0, true, 0.0f, 0.0f, false, 700.0f, 1.0f), 1700.0f);
  EXPECT_FLOAT_EQ(CarMath::EngineTarget(1, true, -50.0f, 10.0f, false, 700.0f, 0.5f), 850.0f);
  EXPECT_FLOAT_EQ(CarMath::EngineTarget(-1, false, -500.0f, -10.0f, false, 700.0f, 1.0f), 0.0f);
  // Speed limit 50 m/s: full torque up to 25, half at 37.5, none at 50.
  EXPECT_FLOAT_EQ(CarMath::SpeedLimitFactor(50.0f, 25.0f), 1.0f);
  EXPECT_FLOAT_EQ(CarMath::SpeedLimitFactor(50.0f, 37.5f), 0.5f);
  EXPECT_FLOAT_EQ(CarMath::SpeedLimitFactor(50.0f, 50.0f), 0.0f);
  EXPECT_FLOAT_EQ(CarMath::SpeedLimitFactor(0.0f, 80.0f), 1.0f);
  // Traction control: full torque while TCS/2 + slip <= 1.5, none from 2.
  EXPECT_FLOAT_EQ(CarMath::TCSMultiplier(1.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(CarMath::TCSMultiplier(1.0f, 1.25f), 0.5f);
  EXPECT_FLOAT_EQ(CarMath::TCSMultiplier(1.0f, 1.5f), 0.0f);
  EXPECT_FLOAT_EQ(CarMath::ABSThreshold(1.0f), 1.6f);
  // Turbo at 3 400 of 6 800 rpm under full throttle heads for 0.5 at 0.5 x 3 per second; a shift spools it down.
  EXPECT_NEAR(CarMath::TurboStep(0.0f, 3400.0f, 6800.0f, false, 1.0f, 3.0f, 10.0f, 0.02f), 0.5f * 0.03f, 1e-6f);
  EXPECT_NEAR(CarMath::TurboStep(0.5f, 3400.0f, 6800.0f, true, 1.0f, 3.0f, 10.0f, 0.02f), 0.5f * 0.8f, 1e-6f);
}

TEST(CarMath, OverSpeedTorque) {
  // Ratio 4 at 4 000 rpm: the gear's wheel speed is 1 000 rpm with a margin of 100.
  struct Case { float wheelRpm, expected; };
  const Case cases[] = {
      {1050.0f, 100.0f},              // within the margin: full torque
      {0.0f, 100.0f},                 // standing
      {1200.0f, 100.0f * (1.0f - 1200.0f / 1100.0f)},  // past it: against the rotation
      {-1200.0f, 100.0f},             // turning against the gear: not limited
      {11000.0f, -100.0f},            // far past (a gear much too low): capped at -T
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CarMath::OverSpeedTorque(100.0f, 1000.0f, 100.0f, c.wheelRpm), c.expected, 1e-3f) << c.wheelRpm;
}

TEST(CarMath, DownShiftAndDriftLimit) {
  // Third gear 4.76, second 7.14: 4 000 rpm gives 6 500 (no shift at 6 500), 3 990 shifts.
  EXPECT_NEAR(CarMath::DownShiftRPM(4000.0f, 4.76f, 7.14f, 500.0f), 6500.0f, 0.01f);
  EXPECT_LT(CarMath::DownShiftRPM(3990.0f, 4.76f, 7.14f, 500.0f), 6500.0f);
  // Limit 60, slide 45 and growing, all wheels down at 50 steps/s: 20 % of the way towards half the rate.
  EXPECT_NEAR(CarMath::DriftLimitedYaw(-1.0f, 45.0f, 60.0f, 1.0f, 0.02f), -0.9f, 1e-5f);
  EXPECT_FLOAT_EQ(CarMath::DriftLimitedYaw(1.0f, 45.0f, 60.0f, 1.0f, 0.02f), 1.0f);   // recovering
  EXPECT_FLOAT_EQ(CarMath::DriftLimitedYaw(-1.0f, 25.0f, 60.0f, 1.0f, 0.02f), -1.0f); // below half the limit
}

// --- Engine ---

TEST_F(CarTest, EngineStartsAboveHalfThrottleWithOneEventAndTheCrankRamp) {
  Runway();
  CarController& car = Car("Hatchback");
  std::vector<float> starts;
  car.OnStartEngineAction.Add([&](float d) { starts.push_back(d); });
  Drive(0.4f);
  Run(1.0f);
  EXPECT_FALSE(car.EngineIsOn());
  EXPECT_TRUE(starts.empty());

  Drive(0.6f);
  Step();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_FLOAT_EQ(starts[0], 0.5f);
  EXPECT_FALSE(car.EngineIsOn());
  // The first resumption follows in the starting frame; 12 more frames make 0.26 s:
  // MinRPM x (0.26 / 0.5)^2.
  Step(12);
  EXPECT_NEAR(car.EngineRPM(), car.MinRPM() * 0.52f * 0.52f, 1.0f);
  Run(0.3f);
  EXPECT_TRUE(car.EngineIsOn());
  EXPECT_EQ(starts.size(), 1u);
  Run(0.5f);
  EXPECT_GE(car.EngineRPM(), car.MinRPM() - 1.0f);
}

TEST_F(CarTest, EngineDamageDecidesTheStartWithTheSeededDraw) {
  Runway();
  CarController& car = Car("Hatchback");
  auto& engineObject = Object("Engine", &car.Owner());
  auto& health = engineObject.AddComponent<Rovan::DamageableObject>();
  health.SetDamage(70.0f);
  ASSERT_NEAR(health.HealthPercent(), 0.3f, 1e-6f);
  car.EngineDamageableObject = &health;
  Run(0.5f);
  int started = 0;
  const int tries = 30;
  for (uint32_t seed = 1; seed <= tries; ++seed) {
    engine::Random::SetSeed(seed);
    const bool expected = 0.3f >= engine::Random::Value();
    engine::Random::SetSeed(seed);
    car.StartEngine();
    Run(0.6f);
    EXPECT_EQ(car.EngineIsOn(), expected) << "seed " << seed;
    started += car.EngineIsOn() ? 1 : 0;
    car.StopEngine();
  }
  // About 30 % of the tries start (binomial, 30 tries: 9 +- 2.5).
  EXPECT_GT(started, 2);
  EXPECT_LT(started, 18);
}

TEST_F(CarTest, RevLimiterCutsWithABackfireEachTime) {
  Runway();
  CarController& car = Car("Hatchback");
  car.Gearbox.AutomaticGearBox = false;  // stays in neutral: free revving
  StartAndSettle(car);
  int backfires = 0;
  car.BackFireAction.Add([&] { ++backfires; });
  Drive(1.0f);
  for (const float probability : {1.0f, 0.0f}) {
    car.Engine.ProbabilityBackfire = probability;
    backfires = 0;
    int cuts = 0;
    float prev = car.EngineRPM(), lowest = 1e9f, highest = 0.0f;
    bool reachedLimiter = false;
    for (int i = 0; i < 150; ++i) {
      Step();
      const float rpm = car.EngineRPM();
      if (prev < car.Engine.CutOffRPM && rpm >= car.Engine.CutOffRPM) ++cuts;
      reachedLimiter = reachedLimiter || rpm >= car.Engine.CutOffRPM;
      if (reachedLimiter) {
        lowest = std::fmin(lowest, rpm);
        highest = std::fmax(highest, rpm);
      }
      prev = rpm;
    }
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_GE(cuts, 5) << probability;
    EXPECT_EQ(backfires, probability > 0.5f ? cuts : 0);
    // Held between the pull-down target and the highest target speed.
    EXPECT_GE(lowest, car.Engine.TargetCutOffRPM - 1.0f);
    EXPECT_LE(highest, car.MaxRPM());
  }
}

TEST_F(CarTest, BackfireChanceFollowsTheSeededStream) {
  Runway();
  CarController& car = Car("Hatchback");
  int backfires = 0;
  car.BackFireAction.Add([&] { ++backfires; });
  struct Case { float probability; int low, high; };
  for (const Case c : {Case{0.0f, 0, 0}, Case{0.2f, 160, 240}, Case{1.0f, 1000, 1000}}) {
    engine::Random::SetSeed(7);
    backfires = 0;
    for (int i = 0; i < 1000; ++i) car.PlayBackfireWithProbability(c.probability);
    EXPECT_GE(backfires, c.low) << c.probability;
    EXPECT_LE(backfires, c.high) << c.probability;
  }
}

// --- The scripted driver ---

// The hatchback has five forward gears: -1..5 are accepted, anything else is
// refused with one error line, no event, and the gear is kept.
TEST_F(CarTest, SetCurrentGearRefusesGearsTheGearboxDoesNotHave) {
  Runway();
  CarController& car = Car("Hatchback");
  Step();
  ASSERT_EQ(car.Gearbox.GearsRatio.size(), 5u);
  int events = 0;
  car.OnChangeGearAction.Add([&](int) { ++events; });
  struct Case { int gear; bool accepted; };
  const Case cases[] = {{5, true}, {6, false}, {-2, false}, {-1, true}, {100, false}, {2, true}, {-1000, false}};
  for (const Case& c : cases) {
    engine::LogCapture log;
    const int before = car.CurrentGear(), eventsBefore = events;
    car.SetCurrentGear(c.gear);
    if (c.accepted) {
      EXPECT_EQ(car.CurrentGear(), c.gear);
      EXPECT_EQ(events, eventsBefore + 1) << c.gear;
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << c.gear;
    } else {
      EXPECT_EQ(car.CurrentGear(), before) << c.gear;
      EXPECT_EQ(events, eventsBefore) << c.gear;
      EXPECT_EQ(log.Count(engine::LogLevel::Error, "gear " + std::to_string(c.gear) + " is out of range -1..5"), 1)
          << c.gear;
    }
  }
  Step(5);  // and the car goes on with the gear it kept
}

TEST_F(CarTest, ScriptedTimelineLoopsFromItsLoopStartAndGivesWayToABoundDriver) {
  Runway();
  CarController& car = Car("Hatchback");
  // A lead-in key, then a two-key repeat from 1 s; the key at 3 s only marks the repeat's end.
  driver->Loop = true;
  driver->LoopFrom = 1.0f;
  driver->Play({{0.0f, 1.0f}, {1.0f, 0.5f}, {2.0f, 0.2f}, {3.0f, 0.5f}});
  const struct {
    float at, throttle;
  } cases[] = {{0.5f, 1.0f}, {1.5f, 0.5f}, {2.5f, 0.2f}, {3.5f, 0.5f}, {4.5f, 0.2f}, {5.5f, 0.5f}};
  float now = 0.0f;
  for (const auto& c : cases) {
    Run(c.at - now);
    now = c.at;
    EXPECT_FLOAT_EQ(driver->Acceleration(), c.throttle) << "at " << c.at << " s";
  }
  // A second timeline started on a car that already has a driver leaves it alone.
  car.Owner().AddComponent<Rovan::ScriptedCarControl>();
  Step();
  EXPECT_EQ(car.CarControl(), driver);
  car.SetCarControl(nullptr);
  auto& late = car.Owner().AddComponent<Rovan::ScriptedCarControl>();
  Step();
  EXPECT_EQ(car.CarControl(), &late);
}
