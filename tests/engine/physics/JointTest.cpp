// Joints: breaking under load, the rest frame captured at creation, hinge limits and springs.
#include "PhysicsFixture.h"

#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

TEST_F(PhysicsTest, HingeWithBreakForceBreaksUnderLoadIsRemovedAndReportsForce) {
  RigidBody& anchor = DynamicBox("Frame", Vector3(0, 10, 0), Vector3(1.0f), 1.0f);
  anchor.SetKinematic(true);
  RigidBody& panel = DynamicBox("Panel", Vector3(0, 9, 0), Vector3(1.0f), 50.0f);
  auto& hinge = panel.Owner().AddComponent<HingeJoint>();
  hinge.SetAnchor(Vector3(0, 0.5f, 0));
  hinge.SetAxis(Vector3(1, 0, 0));
  hinge.SetConnectedBody(&anchor);
  hinge.SetBreakForce(2000.0f);  // holds 50 kg (490 N) at rest
  auto& rec = panel.Owner().AddComponent<PhysicsRecorder>();
  rt.RunFrames(20, 0.02f);
  EXPECT_TRUE(rec.breakForces.empty());
  EXPECT_NEAR(panel.GetTransform().Position().y, 9.0f, 0.05f);
  Ref<HingeJoint> ref(hinge);
  panel.AddForce(Vector3(0, -5000.0f, 0));  // load beyond the limit for one step
  rt.RunFrames(1, 0.02f);
  ASSERT_EQ(rec.breakForces.size(), 1u);
  EXPECT_GT(rec.breakForces[0], 2000.0f);
  EXPECT_FALSE(ref);  // removed by the end of that fixed step
  rt.RunFrames(20, 0.02f);
  EXPECT_LT(panel.GetTransform().Position().y, 8.5f);  // falls free: 0.5 g t^2 = 0.78 m
}

TEST_F(PhysicsTest, JointCreatedWhileTemporarilyRotatedKeepsRotatedRestFrame) {
  // The trailer is turned to the car's heading, joined, then turned back: the joint's
  // rest orientation is the aligned one, so the trailer swings back into line.
  RigidBody& car = DynamicBox("Car", Vector3(0, 5, 0), Vector3(2, 1, 4), 1000.0f);
  car.SetKinematic(true);
  RigidBody& trailer = DynamicBox("Trailer", Vector3(0, 5, -5), Vector3(2, 1, 4), 200.0f);
  trailer.SetUseGravity(false);
  Transform& t = trailer.GetTransform();
  const Quaternion turned = math::Euler(0, 30, 0);
  t.SetRotation(Quaternion(1, 0, 0, 0));  // aligned with the car
  auto& joint = trailer.Owner().AddComponent<ConfigurableJoint>();
  joint.SetAnchor(Vector3(0, 0, 2.5f));
  joint.SetAxis(Vector3(0, 1, 0));
  for (JointAxis a : {JointAxis::X, JointAxis::Y, JointAxis::Z}) {
    joint.SetMotion(a, JointMotion::Locked);
    joint.SetAngularMotion(a, JointMotion::Locked);
  }
  joint.SetConnectedBody(&car);
  t.SetRotation(turned);  // restored right after creation
  rt.RunFrames(50, 0.02f);
  EXPECT_LT(math::Angle(trailer.Rotation(), car.Rotation()), 3.0f);
}

TEST_F(PhysicsTest, HingeLimitsAndSpringHoldTheAngle) {
  RigidBody& frame = DynamicBox("Frame", Vector3(0, 10, 0), Vector3(1.0f), 1.0f);
  frame.SetKinematic(true);
  RigidBody& door = DynamicBox("Door", Vector3(1, 10, 0), Vector3(1, 1, 0.1f), 10.0f);
  door.SetUseGravity(false);
  auto& hinge = door.Owner().AddComponent<HingeJoint>();
  hinge.SetAnchor(Vector3(-0.5f, 0, 0));
  hinge.SetAxis(Vector3(0, 1, 0));
  hinge.SetConnectedBody(&frame);
  hinge.SetUseLimits(true);
  hinge.SetLimits(JointLimits{-20.0f, 20.0f, 0.0f});
  door.SetAngularVelocity(Vector3(0, 5, 0));
  rt.RunFrames(40, 0.02f);
  EXPECT_LE(std::fabs(hinge.Angle()), 22.0f);
  hinge.SetUseLimits(false);
  hinge.SetUseSpring(true);
  hinge.SetSpring(JointSpring{200.0f, 20.0f, 45.0f});
  rt.RunFrames(300, 0.02f);
  EXPECT_NEAR(hinge.Angle(), 45.0f, 3.0f);
}

}  // namespace
