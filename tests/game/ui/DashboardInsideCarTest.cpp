// The in-car gauge of the game's cars: its needles follow speed and engine
// speed while it lives, freeze once its health reaches 0, drop to their
// minimum angles when it is disabled, and a gauge with no car above it
// removes itself with an error line.
#include <cmath>
#include <string>

#include "DashboardFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/ui/DashboardInsideCar.h"

namespace rovan_test {
namespace {

using engine::Vector3;
using Rovan::UI::DashboardInsideCar;

/// Local rotation about the gauge's forward axis (degrees, 0..360).
float Angle(const engine::Ref<engine::Transform>& needle) {
  // Wrapped into one turn, so a needle at -30 degrees reads as 330; comparing with an interpolated
  // angle works only while that angle also lies within 0..360.
  return engine::math::Repeat(needle->LocalEulerAngles().z, 360.0f);
}

TEST_F(DashboardTest, EveryCarCarriesAGaugeWithBothNeedles) {
  float x = -10.0f;
  for (const char* name : {"Hatchback", "SportsCar", "Suv"}) {
    // The step is added before use, so the cars stand at x = -5, 0 and 5, clear of each other.
    Rovan::CarController& car = Car(name, Vector3(x += 5.0f, 0, 0));
    auto* gauge = car.GetComponentInChildren<DashboardInsideCar>();
    ASSERT_NE(gauge, nullptr) << name;
    EXPECT_TRUE(gauge->SpeedArrow && gauge->RPMArrow) << name;
    EXPECT_NE(gauge->SpeedArrow.Get(), gauge->RPMArrow.Get()) << name;
  }
  Step();
  for (auto* gauge : rt.FindObjectsOfType<DashboardInsideCar>()) EXPECT_NE(gauge->Car(), nullptr);
}

TEST_F(DashboardTest, InCarGaugeFollowsFreezesWhenBrokenAndDropsWhenDisabled) {
  Rovan::CarController& car = Car("Hatchback");
  auto* gauge = car.GetComponentInChildren<DashboardInsideCar>();
  ASSERT_NE(gauge, nullptr);
  StartAndSettle(car);
  Drive(1.0f);
  Run(3.0f);
  auto expectFollowing = [&] {
    // The needle's angle is linear in the fraction of MaxSpeed, so half of MaxSpeed lands midway
    // between the two angles. MaxSpeed has to be in m/s like CurrentSpeed.
    const float speed = engine::math::Lerp(gauge->MinSpeedAngle, gauge->MaxSpeedAngle, car.CurrentSpeed() / gauge->MaxSpeed);
    const float rpm = engine::math::Lerp(gauge->MinRPMAngle, gauge->MaxRPMAngle, car.EngineRPM() / car.MaxRPM());
    EXPECT_NEAR(Angle(gauge->SpeedArrow), speed, 0.01f) << car.CurrentSpeed() << " m/s";
    EXPECT_NEAR(Angle(gauge->RPMArrow), rpm, 0.01f) << car.EngineRPM() << " rpm";
  };
  expectFollowing();
  // Shows the needle has really left its rest angle; with a standing car the comparison above
  // would prove little.
  EXPECT_GT(Angle(gauge->SpeedArrow), gauge->MinSpeedAngle + 5.0f) << "moving at " << car.CurrentSpeed() << " m/s";

  // Damage equal to the whole remaining health brings it down to 0.
  gauge->SetDamage(gauge->Health);
  ASSERT_LE(gauge->Health, 0.0f);
  // The reference angles are read one step after the break, so they are those of a gauge already
  // broken.
  Step();
  const float speedAngle = Angle(gauge->SpeedArrow), rpmAngle = Angle(gauge->RPMArrow);
  const float speedBefore = car.CurrentSpeed();
  Run(1.0f);
  // The throttle from Drive(1.0f) is still held. Without this gain in speed, unchanged needles
  // would not show a freeze.
  ASSERT_GT(car.CurrentSpeed(), speedBefore + 2.0f) << "the car keeps accelerating";
  EXPECT_EQ(Angle(gauge->SpeedArrow), speedAngle) << "a broken gauge keeps its needles";
  EXPECT_EQ(Angle(gauge->RPMArrow), rpmAngle);

  // No step follows, so the needles have to drop within this call, even though the gauge is
  // already broken.
  gauge->SetEnabled(false);
  EXPECT_NEAR(Angle(gauge->SpeedArrow), 30.0f, 1e-3f);
  EXPECT_NEAR(Angle(gauge->RPMArrow), 30.0f, 1e-3f);
}

TEST_F(DashboardTest, GaugeWithoutACarAboveRemovesItself) {
  // Capturing starts before the gauges are added, so an error logged as early as their creation is
  // counted too.
  engine::LogCapture log;
  engine::SceneObject& parent = Object("Shelf");
  engine::SceneObject& loose = Object("Gauge", &parent);
  loose.AddComponent<DashboardInsideCar>();
  engine::SceneObject& root = Object("RootGauge");
  root.AddComponent<DashboardInsideCar>();
  // These references turn false once their objects are destroyed; the plain C++ references loose
  // and root must not be used after the step.
  const engine::Ref<engine::SceneObject> looseRef(&loose), rootRef(&root);
  Step();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Car in parent not found"), 2);
  EXPECT_FALSE(looseRef) << "under a parent without a car";
  EXPECT_FALSE(rootRef) << "at the scene root";
  EXPECT_TRUE(parent.ActiveSelf()) << "only the gauge's own object goes";
}

}  // namespace
}  // namespace rovan_test
