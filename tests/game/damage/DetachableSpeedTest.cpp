// A detachable bonnet on a speed hinge of the generated hatchback: it tears
// off after DetachTime seconds above maxDetachSpeed in carDirection, and
// dropping to that speed resets the timer. Frames are one fixed step (0.02 s).
#include <gtest/gtest.h>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "game/damage/DetachableObject.h"

namespace rovan_test {
namespace {

// A bonnet on a speed hinge (carDirection +1, maxDetachSpeed 30 m/s,
// DetachTime 2 s) on the hatchback held at a set forward speed.
class SpeedHingeTest : public CarTest {
 protected:
  SpeedHingeTest() { RegisterGameDataTypes(); }

  Rovan::DetachableObject& Bonnet() {
    Rovan::CarController& car = Car("Hatchback");
    mCar = &car;
    engine::SceneObject& o = car.GetTransform().Find("Bonnet")->Owner();
    o.SetActive(false);
    auto& d = o.AddComponent<Rovan::DetachableObject>();
    d.LooseForce = 0.0f;
    Rovan::PartJoint j;
    j.hingeAxis = engine::Vector3(1, 0, 0);
    j.UseDetachSpeed = true;
    j.maxDetachSpeed = 30.0f;
    j.DetachTime = 2.0f;
    j.carDirection = 1;
    d.Joints = {j};
    d.BreakForce = engine::math::cInfinity;
    o.SetActive(true);
    return d;
  }
  /// One frame with the car's body moving forward at speed (m/s).
  void Drive(float speed, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::RigidBody* rb = mCar->RB();
      rb->SetVelocity(mCar->GetTransform().Forward() * speed);
      Step();
    }
  }
  Rovan::CarController* mCar = nullptr;
};

TEST_F(SpeedHingeTest, ABonnetTearsOffAfterTwoSecondsAboveItsSpeedAndSlowingResetsTheTimer) {
  Rovan::DetachableObject& d = Bonnet();
  Drive(35.0f, 80);  // 1.6 s
  ASSERT_TRUE(d.IsLoose());
  EXPECT_FALSE(d.IsDetached());
  EXPECT_GT(d.DetachTimer(), 1.4f);
  Drive(30.0f, 2);  // not above 30: the timer starts again
  EXPECT_FLOAT_EQ(d.DetachTimer(), 0.0f);
  EXPECT_FALSE(d.IsDetached());
  Drive(35.0f, 90);  // 1.8 s
  EXPECT_FALSE(d.IsDetached());
  Drive(35.0f, 15);
  EXPECT_TRUE(d.IsDetached()) << "2 s above 30 m/s forward";
}

}  // namespace
}  // namespace rovan_test
