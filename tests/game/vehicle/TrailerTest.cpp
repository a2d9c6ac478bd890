// The trailer coupling on the game's hatchback and trailer templates, on flat
// ground through the real frame loop: reach through the car's triggers, the
// pull-in of the joint, the wheels' torque and brakes, uncoupling on command,
// when the joint breaks and when the car goes away.
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "game/effects/CarLighting.h"
#include "game/vehicle/TrailerController.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

class TrailerTest : public CarTest {
 protected:
  /// The hatchback at the origin and the trailer behind it, its hitch `gap` m
  /// behind the car's, both facing +z and settled with the engine idling.
  void Place(float gap) {
    Runway();
    car = &Car("Hatchback");
    auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Trailer.json");
    ASSERT_NE(tmpl, nullptr) << "the trailer template is missing: contentgen did not run";
    trailer = engine::Instantiate(*tmpl)->GetComponent<Rovan::TrailerController>();
    ASSERT_NE(trailer, nullptr);
    const Vector3 carHitch = car->TrailerConnectorPosition->Position();
    const float hitchZ = trailer->TrailerConnectorPosition()->LocalPosition().z;
    trailer->GetTransform().SetPosition(Vector3(0.0f, 0.0f, carHitch.z - gap - hitchZ));
    car->OnConnectTrailer.Add([this] { ++connectEvents; }, this);
    StartAndSettle(*car);
  }
  float HitchGap() const {
    return math::Distance(car->TrailerConnectorPosition->Position(), trailer->TrailerConnectorPosition()->Position());
  }
  engine::WheelCollider& TrailerWheel(int i) const { return *trailer->Wheels[static_cast<size_t>(i)]->WheelCollider(); }

  Rovan::CarController* car = nullptr;
  Rovan::TrailerController* trailer = nullptr;
  int connectEvents = 0;
};

TEST_F(TrailerTest, CouplingPullsTheHitchesTogetherWhileTheTrailerIsHeldStill) {
  Place(0.4f);
  ASSERT_TRUE(car->CanConnectTrailer()) << "the hitch 0.4 m away is not in reach of the car's triggers";
  ASSERT_EQ(car->NearestTrailer(), trailer);
  const Vector3 parkedAt = trailer->GetTransform().Position();
  const float gap = HitchGap();
  ASSERT_NEAR(gap, 0.4f, 0.03f);

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(connectEvents, 1);
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_EQ(trailer->ConnectedToCar(), car);
  engine::ConfigurableJoint* joint = trailer->ConfigurableJoint();
  ASSERT_NE(joint, nullptr);
  EXPECT_TRUE(trailer->AfterJointCreate());
  EXPECT_NEAR(joint->LinearLimit().limit, gap, 1e-4f);
  EXPECT_EQ(trailer->SupportTargetPos(), Vector3(0.0f, 0.25f, trailer->SupportTargetPos().z));
  // The car's lamps now drive the trailer's.
  EXPECT_EQ(car->GetComponent<Rovan::CarLighting>()->AdditionalLighting(), trailer->CarLighting());

  // Each step shrinks the limit by step x ConnectSpeed = 4 % until it snaps to 0
  // below 1 cm (0.4 x 0.96^n < 0.01 from n = 91); the trailer does not move on
  // its own meanwhile, and the hold ends once the hitches are within 5 mm.
  float limit = joint->LinearLimit().limit;
  int steps = 0, heldSteps = 0;
  while (joint->LinearLimit().limit > 0.0f && steps < 200) {
    const Vector3 before = trailer->GetTransform().Position();
    Step();
    ++steps;
    const float next = joint->LinearLimit().limit;
    if (limit >= 0.01f) EXPECT_NEAR(next, limit * 0.96f, 1e-5f) << "step " << steps;
    else EXPECT_EQ(next, 0.0f) << "step " << steps;
    if (trailer->AfterJointCreate()) {
      // Its velocity is zeroed every step: it moves only by what one step of
      // the joint's pull gives it, never gathering speed.
      ++heldSteps;
      EXPECT_LT(math::Distance(trailer->GetTransform().Position(), before), 0.006f) << "step " << steps;
    }
    limit = next;
  }
  EXPECT_GE(steps, 90);
  EXPECT_LE(steps, 93);
  Run(0.5f);
  EXPECT_FALSE(trailer->AfterJointCreate());
  EXPECT_LT(HitchGap(), 0.005f);
  EXPECT_GT(heldSteps, 10);
  // The car's hitch came back to meet the trailer's: the trailer stayed where it was parked.
  EXPECT_LT(math::Distance(trailer->GetTransform().Position(), parkedAt), 0.45f);
  // The leg rose at 1 m/s.
  EXPECT_NEAR(trailer->TrailerSupportObject()->GetTransform().LocalPosition().y, 0.25f, 1e-4f);
}

TEST_F(TrailerTest, TheCommandUncouplesAndCouplesAgainWhileTheHitchStaysInReach) {
  Place(0.3f);
  car->TryConnectDisconnectTrailer();
  Run(2.5f);
  ASSERT_EQ(car->ConnectedTrailer(), trailer);

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(connectEvents, 2);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(car->NearestTrailer(), trailer) << "the hitch is still in the trigger";
  EXPECT_EQ(car->GetComponent<Rovan::CarLighting>()->AdditionalLighting(), nullptr);
  Step(2);
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr) << "a parked trailer keeps no joint";
  Run(0.5f);
  EXPECT_NEAR(trailer->TrailerSupportObject()->GetTransform().LocalPosition().y, 0.0f, 1e-4f);
  // Parked: full brake on both wheels, no motor torque.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(TrailerWheel(i).MotorTorque(), 0.0f);
    EXPECT_GT(TrailerWheel(i).BrakeTorque(), 0.5f * trailer->Wheels[static_cast<size_t>(i)]->MaxBrakeTorque);
  }

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(connectEvents, 3);
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  ASSERT_NE(trailer->ConfigurableJoint(), nullptr);
  Run(2.5f);
  EXPECT_LT(HitchGap(), 0.005f);
}

TEST_F(TrailerTest, CoupledWheelsRollFreeInGearAndFollowTheCarsBrake) {
  Place(0.3f);
  car->TryConnectDisconnectTrailer();
  Run(2.5f);
  ASSERT_FALSE(trailer->AfterJointCreate());
  struct Case {
    int gear;
    float brake;
    float motor;  ///< expected on each trailer wheel (N m)
  };
  // Neutral gives no torque (the wheels' rest hold may engage); any gear the
  // token torque that keeps it released.
  const Case cases[] = {{0, 0.0f, 0.0f}, {1, 0.0f, 1e-7f}, {-1, 0.0f, 1e-7f}, {1, 1.0f, 1e-7f}, {0, 0.6f, 0.0f}};
  car->Gearbox.AutomaticGearBox = false;  // the gear stays where the case puts it
  for (const Case& c : cases) {
    car->SetCurrentGear(c.gear);
    Drive(0.0f, c.brake);
    Run(2.0f);  // the wheels' brake ramps over about a second
    ASSERT_EQ(car->CurrentGear(), c.gear);
    for (int i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(TrailerWheel(i).MotorTorque(), c.motor) << "gear " << c.gear;
      const float expected = car->CurrentBrake() * trailer->Wheels[static_cast<size_t>(i)]->MaxBrakeTorque;
      EXPECT_NEAR(TrailerWheel(i).BrakeTorque(), expected, 0.1f * trailer->Wheels[0]->MaxBrakeTorque + 1.0f)
          << "gear " << c.gear << " brake " << c.brake;
    }
  }
}

TEST_F(TrailerTest, ABrokenJointUncouplesCleanly) {
  Place(0.3f);
  car->TryConnectDisconnectTrailer();
  Run(2.5f);
  ASSERT_NE(trailer->ConfigurableJoint(), nullptr);
  // A weak coupling torn by pulling away hard.
  trailer->ConfigurableJoint()->SetBreakForce(400.0f);
  Drive(1.0f);
  const float t = RunUntil([&] { return car->ConnectedTrailer() == nullptr; }, 10.0f);
  ASSERT_GE(t, 0.0f) << "the joint never broke";
  EXPECT_EQ(connectEvents, 2);
  EXPECT_EQ(trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr);
  EXPECT_EQ(car->GetComponent<Rovan::CarLighting>()->AdditionalLighting(), nullptr);
  EXPECT_EQ(trailer->SupportTargetPos().y, 0.0f);
  Run(2.0f);
  EXPECT_GT(math::Distance(car->TrailerConnectorPosition->Position(), trailer->TrailerConnectorPosition()->Position()),
            2.0f);
}

TEST_F(TrailerTest, ATrailerWhoseCarIsDestroyedParks) {
  Place(0.3f);
  car->TryConnectDisconnectTrailer();
  Run(2.5f);
  rt.Destroy(car->Owner());
  Step(3);
  EXPECT_EQ(trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr);
  EXPECT_EQ(trailer->SupportTargetPos().y, 0.0f);
  Run(1.0f);
  EXPECT_LT(math::Magnitude(trailer->RB()->Velocity()), 0.1f);
}

}  // namespace
}  // namespace rovan_test
