// The game's bike template on the runway, through the real frame loop: it
// rides a straight upright, leans into a steady turn as far as a real bike
// balances it, crashes on a hard change of velocity or rolling backwards on
// the ground (not in the air), and eases its reverse speed to 3 m/s.
#include <gtest/gtest.h>

#include <cmath>

#include "CarFixture.h"
#include "game/vehicle/BikeController.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

class BikeTest : public CarTest {
 protected:
  void SetUp() override {
    Runway();
    bike = dynamic_cast<Rovan::BikeController*>(&Car("Bike"));
    ASSERT_NE(bike, nullptr) << "the bike template has no BikeController";
    bike->OnCrashAction.Add([this] { ++crashes; }, this);
    StartAndSettle(*bike);
  }
  /// Lean right of the ground's up (degrees).
  float Roll() const {
    const engine::Transform& t = bike->GetTransform();
    return math::SignedAngle(Vector3(0, 1, 0), t.Up(), t.Forward());
  }
  /// One step holding `speed` (m/s) with the steering given.
  void Ride(float speed, float steer) {
    const float dv = speed - bike->CurrentSpeed();
    Drive(math::Clamp(0.3f * dv + 0.2f, 0.0f, 1.0f), dv < -1.0f ? 0.3f : 0.0f, steer);
    Step();
  }
  engine::RigidBody& Body() const { return *bike->RB(); }

  Rovan::BikeController* bike = nullptr;
  int crashes = 0;
};

TEST_F(BikeTest, RidesAStraightAt20UprightFor30Seconds) {
  for (int i = 0; i < 750; ++i) Ride(20.0f, 0.0f);  // 15 s to get up to speed
  ASSERT_NEAR(bike->CurrentSpeed(), 20.0f, 1.0f);
  float maxRoll = 0.0f, minSpeed = 1e9f;
  const float yaw0 = bike->GetTransform().EulerAngles().y;
  for (int i = 0; i < 1500; ++i) {
    Ride(20.0f, 0.0f);
    maxRoll = std::max(maxRoll, std::fabs(Roll()));
    minSpeed = std::min(minSpeed, bike->CurrentSpeed());
  }
  EXPECT_LT(maxRoll, 2.0f) << "not upright on the straight";
  EXPECT_GT(minSpeed, 19.0f);
  EXPECT_LT(std::fabs(math::DeltaAngle(yaw0, bike->GetTransform().EulerAngles().y)), 2.0f) << "wanders off the straight";
  EXPECT_FALSE(bike->InCrash());
  EXPECT_TRUE(bike->FrontWheel()->IsGrounded());
  EXPECT_TRUE(bike->RearWheel()->IsGrounded());
}

TEST_F(BikeTest, LeansIntoASteadyTurnAsFarAsTheTurnNeeds) {
  // A bike in a steady turn of radius r at speed v balances at
  // tan(lean) = v^2 / (g r). Each case rides straight up to speed, then
  // holds the steering for 5 s; the last second is averaged.
  struct Case {
    float speed;  ///< m/s
    float steer;  ///< + right
  };
  for (const Case& c : {Case{10.0f, 1.0f}, Case{15.0f, 1.0f}, Case{15.0f, -1.0f}, Case{20.0f, 1.0f}}) {
    bike->ResetVehicle();
    Body().SetVelocity(Vector3(0.0f));
    Body().SetAngularVelocity(Vector3(0.0f));
    bike->GetTransform().SetPositionAndRotation(Vector3(0.0f, 0.0f, -300.0f), math::Identity());
    for (int i = 0; i < 500; ++i) Ride(c.speed, 0.0f);
    float yawRate = 0.0f, roll = 0.0f, speed = 0.0f, maxSlide = 0.0f;
    constexpr int cSteps = 250, cAveraged = 50;
    for (int i = 0; i < cSteps; ++i) {
      Ride(c.speed, c.steer);
      if (i < cSteps - cAveraged) continue;
      yawRate += Body().AngularVelocity().y / cAveraged;
      roll += Roll() / cAveraged;
      speed += bike->CurrentSpeed() / cAveraged;
      maxSlide = std::max(maxSlide, std::fabs(bike->VelocityAngle()));
    }
    const float radius = speed / std::fabs(yawRate);
    const float balance = math::cRad2Deg * std::atan(speed * yawRate / 9.81f);
    SCOPED_TRACE(testing::Message() << c.speed << " m/s, steer " << c.steer << ": radius " << radius << " m, lean "
                                    << roll << " for " << balance);
    EXPECT_GT(yawRate * c.steer, 0.0f) << "turns the way it is steered";
    EXPECT_LT(radius, 150.0f) << "hardly turns";
    EXPECT_NEAR(roll, balance, 5.0f);
    EXPECT_GT(std::fabs(roll), 10.0f);
    EXPECT_LT(maxSlide, 3.0f) << "slides out";
    EXPECT_FALSE(bike->InCrash());
    EXPECT_TRUE(bike->FrontWheel()->IsGrounded());
    EXPECT_TRUE(bike->RearWheel()->IsGrounded());
  }
}

TEST_F(BikeTest, CrashesOnAHardVelocityChangeOrRollingBackOnTheGroundOnly) {
  struct Case {
    const char* name;
    Vector3 localVelocity;  ///< set in one step from rest
    float lift;             ///< m above the ground
    bool crash;
  };
  const Case cases[] = {
      {"12 m/s in one step (144 > 100)", {0.0f, 0.0f, 12.0f}, 0.0f, true},
      {"9 m/s in one step (81)", {0.0f, 0.0f, 9.0f}, 0.0f, false},
      {"rolling back at 6 m/s on the ground", {0.0f, 0.0f, -6.0f}, 0.0f, true},
      {"rolling back at 6 m/s in the air", {0.0f, 0.0f, -6.0f}, 3.0f, false},
      {"rolling back at 4 m/s on the ground", {0.0f, 0.0f, -4.0f}, 0.0f, false},
  };
  for (const Case& c : cases) {
    bike->ResetVehicle();
    engine::Transform& t = bike->GetTransform();
    t.SetPositionAndRotation(Vector3(t.Position().x, 0.0f, t.Position().z), engine::math::Identity());
    Body().SetVelocity(Vector3(0.0f));
    Run(1.5f);
    ASSERT_FALSE(bike->InCrash()) << c.name;
    crashes = 0;
    if (c.lift > 0.0f) {
      t.SetPosition(t.Position() + Vector3(0.0f, c.lift, 0.0f));
      Step(2);
    }
    Body().SetVelocity(t.TransformDirection(c.localVelocity));
    Step(3);
    EXPECT_EQ(bike->InCrash(), c.crash) << c.name;
    EXPECT_EQ(crashes, c.crash ? 1 : 0) << c.name;
    if (!c.crash) continue;
    // The driver is ignored and the body falls freely; nothing is raised twice.
    EXPECT_TRUE(bike->BlockControl()) << c.name;
    EXPECT_EQ(bike->HorizontalControl(), 0.0f);
    Drive(1.0f, 0.0f, 1.0f);
    Run(1.0f);
    EXPECT_EQ(crashes, 1) << c.name;
    EXPECT_EQ(bike->CurrentAcceleration(), 0.0f) << c.name;
    Drive(0.0f);
  }
  bike->ResetVehicle();
  EXPECT_FALSE(bike->InCrash());
  EXPECT_FALSE(bike->BlockControl());
}

TEST_F(BikeTest, ReverseEasesTheBackwardSpeedToThreeMetresASecond) {
  // The automatic takes reverse from the brake pedal at a standstill and then drives on it.
  Drive(0.0f, 1.0f);
  Step(2);
  ASSERT_EQ(bike->CurrentGear(), -1);
  const engine::Transform& t = bike->GetTransform();
  auto back = [&] { return -t.InverseTransformDirection(Body().Velocity()).z; };
  Run(0.3f);
  // 5 m/s^2 from rest: 1.5 m/s after 0.3 s (the reverse runs in every step).
  EXPECT_NEAR(back(), 1.5f, 0.25f);
  Run(1.0f);
  EXPECT_NEAR(back(), 3.0f, 0.1f);
  Run(2.0f);
  EXPECT_NEAR(back(), 3.0f, 0.1f);
  EXPECT_FALSE(bike->InCrash());
  Drive(0.0f, 0.5f);
  Run(1.5f);
  EXPECT_NEAR(back(), 1.5f, 0.15f);
}

}  // namespace
}  // namespace rovan_test
