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
  t.SetRotation(turned);
  rt.RunFrames(1, 0.02f);  // the body simulates turned
  t.SetRotation(Quaternion(1, 0, 0, 0));  // aligned with the car: a pending write the joint must see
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

/// A trailer-like body held by a configurable joint to a kinematic anchor, all
/// axes in the given modes; anchor at the body's origin, joint axis up.
ConfigurableJoint& Coupling(RigidBody& anchor, RigidBody& body, JointMotion linear, JointMotion angular) {
  auto& j = body.Owner().AddComponent<ConfigurableJoint>();
  j.SetAxis(Vector3(0, 1, 0));
  for (JointAxis a : {JointAxis::X, JointAxis::Y, JointAxis::Z}) {
    j.SetMotion(a, linear);
    j.SetAngularMotion(a, angular);
  }
  j.SetAutoConfigureConnectedAnchor(false);
  j.SetConnectedBody(&anchor);
  return j;
}

TEST_F(PhysicsTest, ConfigurableLinearLimitIsSoftWithItsSpringAndFollowsLiveEdits) {
  // A 100 kg body pulled away from its anchor by 20 kN: a hard limit holds it at
  // the limit; a spring k lets it stretch F / k further (0.1 m for 2e5 N/m; 2 mm
  // for the coupling values 1e7, 1e6). The limit is then edited live, as the hitch
  // pull-in does every fixed step.
  struct Case {
    float spring, damper;
    float expected;  ///< distance from the anchor at rest (m), limit 0.5 m
  };
  const Case cases[] = {{0.0f, 0.0f, 0.5f}, {2e5f, 2e4f, 0.6f}, {1e7f, 1e6f, 0.502f}};
  std::vector<RigidBody*> bodies;
  std::vector<ConfigurableJoint*> joints;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 5.0f * static_cast<float>(i);
    RigidBody& anchor = DynamicBox("Anchor", Vector3(x, 10, 0), Vector3(0.2f));
    anchor.SetKinematic(true);
    RigidBody& body = DynamicBox("Body", Vector3(x, 10, 0), Vector3(0.5f), 100.0f);
    body.SetUseGravity(false);
    auto& j = Coupling(anchor, body, JointMotion::Limited, JointMotion::Free);
    j.SetLinearLimit(SoftJointLimit{0.5f});
    j.SetLinearLimitSpring(SoftJointLimitSpring{cases[i].spring, cases[i].damper});
    bodies.push_back(&body);
    joints.push_back(&j);
  }
  auto settle = [&](int steps) {
    for (int s = 0; s < steps; ++s) {
      for (RigidBody* b : bodies) b->AddForce(Vector3(0, 0, -20000.0f));
      rt.RunFrames(1, 0.02f);
    }
  };
  settle(250);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float d = math::Distance(bodies[i]->Position(), Vector3(5.0f * static_cast<float>(i), 10, 0));
    EXPECT_NEAR(d, cases[i].expected, 0.01f) << "spring " << cases[i].spring;
  }
  for (ConfigurableJoint* j : joints) j->SetLinearLimit(SoftJointLimit{0.2f});
  settle(250);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float d = math::Distance(bodies[i]->Position(), Vector3(5.0f * static_cast<float>(i), 10, 0));
    EXPECT_NEAR(d, cases[i].expected - 0.3f, 0.01f) << "spring " << cases[i].spring << " after the edit";
  }
}

TEST_F(PhysicsTest, ConfigurableSwingLimitsBoundRollAndPitchWithAxisUp) {
  // Axis up and the default secondary (up) are parallel: the frame takes local
  // forward as secondary, so angular Y (13 deg) bounds roll about forward and
  // angular Z (20 deg) bounds pitch about right; twist about up stays free.
  struct Case {
    Vector3 torque;  ///< world N m, held
    float limit;     ///< expected angle from rest (deg); 0: free, keeps turning
  };
  const Case cases[] = {{Vector3(0, 0, 200), 13.0f}, {Vector3(200, 0, 0), 20.0f}, {Vector3(0, 200, 0), 0.0f}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 5.0f * static_cast<float>(i);
    RigidBody& anchor = DynamicBox("Anchor" + std::to_string(i), Vector3(x, 10, 0), Vector3(0.2f));
    anchor.SetKinematic(true);
    RigidBody& body = DynamicBox("Body" + std::to_string(i), Vector3(x, 10, 0), Vector3(1.0f), 10.0f);
    body.SetUseGravity(false);
    body.SetAngularDrag(2.0f);
    auto& j = Coupling(anchor, body, JointMotion::Locked, JointMotion::Limited);
    j.SetAngularMotion(JointAxis::X, JointMotion::Free);
    j.SetAngularYLimit(SoftJointLimit{13.0f});
    j.SetAngularZLimit(SoftJointLimit{20.0f});
  }
  for (int s = 0; s < 100; ++s) {
    for (size_t i = 0; i < std::size(cases); ++i)
      rt.FindObjectByName("Body" + std::to_string(i))->GetComponent<RigidBody>()->AddTorque(cases[i].torque);
    rt.RunFrames(1, 0.02f);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RigidBody& body = *rt.FindObjectByName("Body" + std::to_string(i))->GetComponent<RigidBody>();
    if (cases[i].limit > 0.0f) {
      EXPECT_NEAR(math::Angle(body.Rotation(), Quaternion(1, 0, 0, 0)), cases[i].limit, 1.5f) << "case " << i;
    } else {
      EXPECT_GT(body.AngularVelocity().y, 3.0f) << "case " << i;
    }
  }
}

}  // namespace
