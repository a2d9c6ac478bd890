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

TEST_F(PhysicsTest, CouplingSetUpWhileTurnedKeepsTheAlignedRestFrameInEitherWriteOrder) {
  // The trailer stands 30 deg off the car's heading. It is turned to the car's
  // rotation, the joint is created and configured, and the trailer is turned
  // back: the rest frame is the aligned one whatever order the anchors, axis
  // and connected body are written in, so the locked joint pulls the trailer
  // into line. Both set-ups are built side by side, 20 m apart.
  enum class Order { ConnectFirst, ConnectLast };
  const Order orders[] = {Order::ConnectFirst, Order::ConnectLast};
  std::vector<RigidBody*> cars, trailers;
  for (size_t i = 0; i < std::size(orders); ++i) {
    const float x = 20.0f * static_cast<float>(i);
    RigidBody& car = DynamicBox("Car", Vector3(x, 5, 0), Vector3(2, 1, 4), 1000.0f);
    car.SetKinematic(true);
    RigidBody& trailer = DynamicBox("Trailer", Vector3(x, 5, -5), Vector3(2, 1, 4), 200.0f);
    trailer.SetUseGravity(false);
    trailer.GetTransform().SetRotation(math::Euler(0, 30, 0));
    cars.push_back(&car);
    trailers.push_back(&trailer);
  }
  rt.RunFrames(1, 0.02f);  // both trailers simulate turned
  for (size_t i = 0; i < std::size(orders); ++i) {
    Transform& t = trailers[i]->GetTransform();
    const Quaternion remembered = t.Rotation();
    t.SetRotation(cars[i]->GetTransform().Rotation());  // a pending write the joint must see
    auto& joint = t.Owner().AddComponent<ConfigurableJoint>();
    auto connect = [&] { joint.SetConnectedBody(cars[i]); };
    if (orders[i] == Order::ConnectFirst) connect();
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(Vector3(0, 0, -2.5f));
    joint.SetAnchor(Vector3(0, 0, 2.5f));
    joint.SetAxis(Vector3(0, 1, 0));
    for (JointAxis a : {JointAxis::X, JointAxis::Y, JointAxis::Z}) {
      joint.SetMotion(a, JointMotion::Locked);
      joint.SetAngularMotion(a, JointMotion::Locked);
    }
    if (orders[i] == Order::ConnectLast) connect();
    t.SetRotation(remembered);
  }
  rt.RunFrames(50, 0.02f);
  for (size_t i = 0; i < std::size(orders); ++i) {
    const char* name = orders[i] == Order::ConnectFirst ? "connect first" : "connect last";
    EXPECT_LT(math::Angle(trailers[i]->Rotation(), cars[i]->Rotation()), 1.0f) << name;
    const Vector3 hitch = trailers[i]->GetTransform().TransformPoint(Vector3(0, 0, 2.5f));
    EXPECT_LT(math::Distance(hitch, cars[i]->GetTransform().TransformPoint(Vector3(0, 0, -2.5f))), 0.02f) << name;
  }
}

TEST_F(PhysicsTest, LaterAnchorAndAxisWritesKeepTheRestPoseOfTheCreation) {
  // A door sprung to 45 deg from where its hinge was created. Rewriting the
  // hinge's parameters while it stands open rebuilds the constraint but keeps
  // the closed pose as rest: the door stays at 45 deg, it neither reads 0 nor
  // swings on to 90.
  RigidBody& frame = DynamicBox("Frame", Vector3(0, 10, 0), Vector3(1.0f), 1.0f);
  frame.SetKinematic(true);
  RigidBody& door = DynamicBox("Door", Vector3(1, 10, 0), Vector3(1, 1, 0.1f), 10.0f);
  door.SetUseGravity(false);
  auto& hinge = door.Owner().AddComponent<HingeJoint>();
  hinge.SetAnchor(Vector3(-0.5f, 0, 0));
  hinge.SetAxis(Vector3(0, 1, 0));
  hinge.SetConnectedBody(&frame);
  hinge.SetUseSpring(true);
  hinge.SetSpring(JointSpring{200.0f, 20.0f, 45.0f});
  rt.RunFrames(300, 0.02f);
  ASSERT_NEAR(hinge.Angle(), 45.0f, 3.0f);
  hinge.SetAnchor(Vector3(-0.5f, 0, 0));
  hinge.SetAxis(Vector3(0, 2, 0));
  hinge.SetAutoConfigureConnectedAnchor(true);
  rt.RunFrames(1, 0.02f);
  EXPECT_NEAR(hinge.Angle(), 45.0f, 3.0f);
  rt.RunFrames(300, 0.02f);
  EXPECT_NEAR(hinge.Angle(), 45.0f, 3.0f);
  EXPECT_NEAR(math::Angle(door.Rotation(), frame.Rotation()), 45.0f, 3.0f);
  // The hinge line stayed where it was created: the door's inner edge at x = 0.5.
  EXPECT_NEAR(math::Distance(hinge.WorldAnchor(), Vector3(0.5f, 10, 0)), 0.0f, 0.02f);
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

TEST_F(PhysicsTest, MovingACentreOfMassKeepsTheJointWhereItWasCreated) {
  // Joint frames live in each body's centre-of-mass frame; moving a centre of
  // mass (explicitly, or by a collider joining the compound) must not move the
  // hinge line. A door hangs from a kinematic frame on a hinge at its top edge.
  RigidBody& frame = DynamicBox("Frame", Vector3(0, 10, 0), Vector3(1.0f), 1.0f);
  frame.SetKinematic(true);
  RigidBody& door = DynamicBox("Door", Vector3(0, 9, 0), Vector3(1.0f), 20.0f);
  auto& hinge = door.Owner().AddComponent<HingeJoint>();
  hinge.SetAnchor(Vector3(0, 0.5f, 0));
  hinge.SetAxis(Vector3(1, 0, 0));
  hinge.SetConnectedBody(&frame);
  rt.RunFrames(10, 0.02f);
  door.SetCenterOfMass(Vector3(0, 0.3f, 0));
  frame.SetCenterOfMass(Vector3(0.4f, -0.2f, 0));
  Object("Weight", Vector3(0, -0.4f, 0), &door.Owner()).AddComponent<BoxCollider>().SetSize(Vector3(0.2f));
  rt.RunFrames(50, 0.02f);
  EXPECT_LT(math::Distance(hinge.WorldAnchor(), Vector3(0, 9.5f, 0)), 0.01f);
  EXPECT_NEAR(door.Position().y, 9.0f, 0.02f);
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

/// Pulls a coupling in the way the trailer does: every fixed step it reads the
/// joint's linear limit and writes it back shrunk by step x speed, snapping to 0
/// below 1 cm, and holds the pulled body still while the pull-in runs.
class PullIn : public Behaviour {
 public:
  ConfigurableJoint* joint = nullptr;
  RigidBody* body = nullptr;
  float speed = 2.0f;
  std::vector<float> written;
  void OnFixedStep() override {
    const float limit = joint->LinearLimit().limit;
    if (limit <= 0.0f) return;
    const float next = limit < 0.01f ? 0.0f : math::Lerp(limit, 0.0f, 0.02f * speed);
    joint->SetLinearLimit(SoftJointLimit{next});
    body->SetVelocity(Vector3(0.0f));
    body->SetAngularVelocity(Vector3(0.0f));
    written.push_back(next);
  }
};

TEST_F(PhysicsTest, LinearLimitWrittenEveryFixedStepPullsTheHitchesTogether) {
  // Hitches 0.4 m apart; the limit starts there and shrinks 4 % per 0.02 s
  // step. Each step's write acts in that step: the gap never opens, keeps
  // closing with the limit, and the hitches meet within 5 mm once it is 0.
  RigidBody& car = DynamicBox("Car", Vector3(0, 5, 0), Vector3(2, 1, 4), 1500.0f);
  car.SetKinematic(true);
  RigidBody& trailer = DynamicBox("Trailer", Vector3(0, 5, -4.9f), Vector3(2, 1, 4), 500.0f);
  trailer.SetUseGravity(false);
  auto& j = trailer.Owner().AddComponent<ConfigurableJoint>();
  j.SetConnectedBody(&car);
  j.SetAutoConfigureConnectedAnchor(false);
  j.SetConnectedAnchor(Vector3(0, 0, -2.5f));
  j.SetAnchor(Vector3(0, 0, 2.0f));
  j.SetAxis(Vector3(0, 1, 0));
  for (JointAxis a : {JointAxis::X, JointAxis::Y, JointAxis::Z}) {
    j.SetMotion(a, JointMotion::Limited);
    j.SetAngularMotion(a, JointMotion::Free);
  }
  auto gap = [&] {
    return math::Distance(trailer.GetTransform().TransformPoint(Vector3(0, 0, 2.0f)),
                          car.GetTransform().TransformPoint(Vector3(0, 0, -2.5f)));
  };
  j.SetLinearLimit(SoftJointLimit{gap()});
  j.SetLinearLimitSpring(SoftJointLimitSpring{1e7f, 1e6f});
  ASSERT_NEAR(j.LinearLimit().limit, 0.4f, 1e-4f);
  auto& pull = trailer.Owner().AddComponent<PullIn>();
  pull.joint = &j;
  pull.body = &trailer;
  float last = gap();
  int snapped = -1;
  for (int s = 0; s < 150; ++s) {
    rt.RunFrames(1, 0.02f);
    const float d = gap();
    EXPECT_LE(d, last + 1e-4f) << "step " << s;
    if (!pull.written.empty() && pull.written.back() > 0.0f) {
      // The overdamped stiff spring trails the limit by a few steps (c / k = 0.1 s).
      EXPECT_LE(d, 1.3f * pull.written.back() + 0.002f) << "step " << s;
    }
    if (snapped < 0 && !pull.written.empty() && pull.written.back() == 0.0f) snapped = s;
    last = d;
  }
  ASSERT_GE(pull.written.size(), 2u);
  EXPECT_NEAR(pull.written[0], 0.4f * 0.96f, 1e-4f);
  EXPECT_NEAR(pull.written[1], 0.4f * 0.96f * 0.96f, 1e-4f);
  EXPECT_GT(snapped, 80);  // 0.4 * 0.96^n < 0.01 from n = 91
  EXPECT_LT(snapped, 100);
  EXPECT_EQ(j.LinearLimit().limit, 0.0f);
  EXPECT_LT(gap(), 0.005f);
  EXPECT_TRUE(j.IsBuilt());
}

TEST_F(PhysicsTest, ConfigurableSwingLimitsFollowTheDocumentedFrameWhenAxisIsParallelToSecondary) {
  // The joint frame is x = Axis, y = the secondary axis made perpendicular,
  // z = x cross y. When Axis is parallel to the secondary axis (or either is
  // zero) the frame takes local forward as secondary, or local right when Axis
  // is along forward; a zero Axis counts as right. Angular Y is bounded at
  // 13 deg, angular Z at 20 deg, twist about x is free. A held torque about
  // each frame axis then finds that axis's bound.
  struct Case {
    const char* name;
    Vector3 axis, secondary;
    Vector3 frameY, frameZ;  ///< expected frame axes (local = world here)
  };
  const Case cases[] = {
      {"axis up, default secondary up", {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"axis forward, secondary backward", {0, 0, 2}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
      {"axis up, zero secondary", {0, 3, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {"zero axis, default secondary", {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
      {"axis right, secondary up", {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  struct Probe {
    Vector3 torque;
    float limit;  ///< expected angle from rest (deg); 0: free, keeps turning
  };
  int index = 0;
  for (const Case& c : cases) {
    const Vector3 frameX = glm::cross(c.frameY, c.frameZ);
    const Probe probes[] = {{c.frameY * 200.0f, 13.0f}, {c.frameZ * 200.0f, 20.0f}, {frameX * 200.0f, 0.0f}};
    std::vector<RigidBody*> bodies, anchors;
    for (size_t i = 0; i < std::size(probes); ++i) {
      const float x = 5.0f * static_cast<float>(index++);
      RigidBody& anchor = DynamicBox("Anchor", Vector3(x, 10, 0), Vector3(0.2f));
      anchor.SetKinematic(true);
      RigidBody& body = DynamicBox("Body", Vector3(x, 10, 0), Vector3(1.0f), 10.0f);
      body.SetUseGravity(false);
      body.SetAngularDrag(2.0f);
      auto& j = Coupling(anchor, body, JointMotion::Locked, JointMotion::Limited);
      j.SetAxis(c.axis);
      j.SetSecondaryAxis(c.secondary);
      j.SetAngularMotion(JointAxis::X, JointMotion::Free);
      j.SetAngularYLimit(SoftJointLimit{13.0f});
      j.SetAngularZLimit(SoftJointLimit{20.0f});
      bodies.push_back(&body);
      anchors.push_back(&anchor);
    }
    for (int s = 0; s < 100; ++s) {
      for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->AddTorque(probes[i].torque);
      rt.RunFrames(1, 0.02f);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
      const RigidBody& body = *bodies[i];
      EXPECT_LT(math::Distance(body.Position(), anchors[i]->Position()), 0.01f) << c.name << ", probe " << i;
      if (probes[i].limit > 0.0f) {
        EXPECT_NEAR(math::Angle(body.Rotation(), Quaternion(1, 0, 0, 0)), probes[i].limit, 1.5f)
            << c.name << ", probe " << i;
      } else {
        EXPECT_GT(glm::dot(body.AngularVelocity(), frameX), 3.0f) << c.name << ", twist";
      }
    }
  }
}

}  // namespace
