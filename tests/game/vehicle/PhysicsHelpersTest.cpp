// The two small physics helpers: downforce that grows with speed on a car in
// the air, and the centre-of-mass setter, each without what they need.
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "engine/core/Log.h"
#include "game/vehicle/AerodynamicForce.h"
#include "game/vehicle/SetCOMRB.h"

namespace rovan_test {
namespace {

using engine::Vector3;

class PhysicsHelpersTest : public CarTest {};

TEST_F(PhysicsHelpersTest, AerodynamicForceGrowsWithSpeedToItsFullValueAt100) {
  struct Case {
    float speed;        ///< m/s along the car's forward
    float maxForward;   ///< N
    Vector3 expected;   ///< N on the body
  };
  const Case cases[] = {{100.0f, 0.0f, {0.0f, -1000.0f, 0.0f}},
                        {50.0f, 0.0f, {0.0f, -500.0f, 0.0f}},
                        {200.0f, 0.0f, {0.0f, -1000.0f, 0.0f}},
                        {100.0f, 400.0f, {0.0f, -1000.0f, 400.0f}}};
  for (const Case& c : cases) {
    Rovan::CarController& car = Car("Hatchback", Vector3(0.0f, 500.0f, 0.0f));
    engine::RigidBody& rb = *car.RB();
    rb.SetUseGravity(false);
    rb.SetDrag(0.0f);
    auto& wing = Object("Wing", &car.Owner());
    wing.GetTransform().SetLocalPosition(rb.CenterOfMass());  // no turn: the force's axes stay put
    auto& aero = wing.AddComponent<Rovan::AerodynamicForce>();
    aero.MaxForvardForce = c.maxForward;
    rb.SetVelocity(Vector3(0.0f, 0.0f, c.speed));
    Step(2);  // the start call finds the vehicle; its speed is measured
    const Vector3 v0 = rb.Velocity();
    Step(1);
    // In the car's axes, which are the wing's.
    const Vector3 force = car.GetTransform().InverseTransformDirection((rb.Velocity() - v0) * rb.Mass() / cStep);
    // 2 % of the full downforce; a forward push pitches the car a little within the step.
    const float tolerance = c.maxForward != 0.0f ? 60.0f : 20.0f;
    EXPECT_NEAR(force.y, c.expected.y, tolerance) << "at " << c.speed << " m/s";
    EXPECT_NEAR(force.z, c.expected.z, tolerance) << "at " << c.speed << " m/s";
    EXPECT_EQ(aero.Vehicle(), &car);
    rt.Destroy(car.Owner());
    Step();
  }
}

TEST_F(PhysicsHelpersTest, HelpersWithoutTheirBodyOrVehicleReportAndRemoveThemselves) {
  engine::LogCapture log(true);
  auto& loose = Object("Loose");
  loose.AddComponent<Rovan::AerodynamicForce>();
  loose.AddComponent<Rovan::SetCOMRB>();
  Step(2);
  EXPECT_EQ(loose.GetComponent<Rovan::AerodynamicForce>(), nullptr);
  EXPECT_EQ(loose.GetComponent<Rovan::SetCOMRB>(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "VehicleController not found"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Loose.SetCOMRB] Without Rigidbody"));

  auto& box = Object("Box");
  box.AddComponent<engine::BoxCollider>();
  auto& rb = box.AddComponent<engine::RigidBody>();
  auto& setter = box.AddComponent<Rovan::SetCOMRB>();
  setter.ComPos = Vector3(0.1f, -0.2f, 0.3f);
  Step();
  EXPECT_EQ(rb.CenterOfMass(), Vector3(0.1f, -0.2f, 0.3f));
}

}  // namespace
}  // namespace rovan_test
