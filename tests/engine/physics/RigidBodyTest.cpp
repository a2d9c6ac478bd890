// Bodies, compounds, re-homing, centre of mass, sleep and transform sync through the real frame loop.
#include "PhysicsFixture.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

// The single first frame isolates the velocity gain of one step, 9.81 * 0.02 = 0.196 m/s. The next
// 150 frames give 3 s, while the 1.5 m drop needs only about 0.55 s, so the box has time to settle
// with its centre half its height above y = 0.
TEST_F(PhysicsTest, BodyFallsUnderGravityAndComesToRestOnGround) {
  Ground();
  RigidBody& box = DynamicBox("Box", Vector3(0, 2, 0), Vector3(1.0f));
  rt.RunFrames(1, 0.02f);
  EXPECT_LT(box.Velocity().y, -0.1f);  // one step of g
  EXPECT_NEAR(box.Velocity().y, -9.81f * 0.02f, 0.02f);
  rt.RunFrames(150, 0.02f);
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.03f);
  // Compares simulated with drawn pose, so it can be far tighter than the rest height, which
  // depends on contact resolution.
  EXPECT_NEAR(box.Position().y, box.GetTransform().Position().y, 1e-4f);
}

TEST_F(PhysicsTest, ChildBodyFallsWhileParentStays) {
  // A parent body standing on the ground with a child collider 1 m above; adding a
  // body to the child takes its collider over and it falls on its own.
  Ground();
  RigidBody& parent = DynamicBox("Car", Vector3(0, 0.5f, 0), Vector3(1.0f));
  // The local offset puts the panel at world (3, 3.5, 0), 3 m to the side, so it falls past the
  // parent's box without touching it.
  SceneObject& panel = Object("Panel", Vector3(3, 3, 0), &parent.Owner());
  auto& panelBox = panel.AddComponent<BoxCollider>();
  panelBox.SetSize(Vector3(0.5f));
  rt.RunFrames(20, 0.02f);
  EXPECT_EQ(panelBox.AttachedRigidBody(), &parent);
  const Vector3 parentBefore = parent.GetTransform().Position();
  auto& panelBody = panel.AddComponent<RigidBody>();
  // Checked with no frame in between: the collider has to change owner inside AddComponent.
  EXPECT_EQ(panelBox.AttachedRigidBody(), &panelBody);
  const float panelY = panel.GetTransform().Position().y;
  // 25 frames are 0.5 s, a free fall of about 1.2 m. From 3.5 m the panel is still in the air, so
  // the 1 m threshold is met without ground contact playing a part.
  rt.RunFrames(25, 0.02f);
  EXPECT_LT(panel.GetTransform().Position().y, panelY - 1.0f);
  EXPECT_NEAR(parent.GetTransform().Position().y, parentBefore.y, 0.02f);
  EXPECT_NEAR(parent.GetTransform().Position().x, parentBefore.x, 0.02f);
  // Destroying the child body hands its collider back to the parent.
  rt.Destroy(panelBody);
  // Unlike the takeover above, the hand-back is only expected after a frame has run.
  rt.RunFrames(1, 0.02f);
  EXPECT_EQ(panelBox.AttachedRigidBody(), &parent);
}

TEST_F(PhysicsTest, ExplicitCenterOfMassSurvivesAddingACollider) {
  RigidBody& body = DynamicBox("Body", Vector3(0, 10, 0), Vector3(2, 1, 4));
  body.SetUseGravity(false);
  // Off the box's own centre in both y and z, so a recomputation triggered by the new child
  // collider would show up in the exact comparison below.
  body.SetCenterOfMass(Vector3(0, -0.3f, 0.5f));
  SceneObject& child = Object("Extra", Vector3(0, 0, 3), &body.Owner());
  child.AddComponent<BoxCollider>().SetSize(Vector3(1.0f));
  rt.RunFrames(2, 0.02f);
  EXPECT_TRUE(body.HasExplicitCenterOfMass());
  EXPECT_EQ(body.CenterOfMass(), Vector3(0, -0.3f, 0.5f));
  const Vector3 com = body.WorldCenterOfMass();
  EXPECT_NEAR(com.y, 10.0f - 0.3f, 1e-4f);
  EXPECT_NEAR(com.z, 0.5f, 1e-4f);
  // The automatic centre moves toward the added collider once reset.
  body.ResetCenterOfMass();
  // Weighted by volume, the 2x1x4 box (8 at z = 0) and the unit cube (1 at z = 3) have their
  // centre at z = 3 / 9 = 0.33.
  EXPECT_GT(body.CenterOfMass().z, 0.2f);
}

TEST_F(PhysicsTest, CenterOfMassWriteNeitherTeleportsNorChangesVelocity) {
  RigidBody& body = DynamicBox("Bike", Vector3(0, 10, 0), Vector3(1.0f));
  body.SetUseGravity(false);
  body.SetVelocity(Vector3(3, 0, 0));
  rt.RunFrames(1, 0.02f);
  const Vector3 pos = body.GetTransform().Position();
  // Bullet places a body at its centre of mass, so the shift has to be compensated in the stored
  // pose; otherwise the origin would jump by 0.4 m. No step runs before the checks, so any
  // difference comes from this write.
  body.SetCenterOfMass(Vector3(0, -0.4f, 0));
  EXPECT_EQ(body.Velocity(), Vector3(3, 0, 0));
  EXPECT_NEAR(math::Distance(body.Position(), pos), 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, SleepingBodyWakesOnVelocityWrite) {
  Ground();
  RigidBody& box = DynamicBox("Parked", Vector3(0, 0.5f, 0), Vector3(1.0f));
  // The box starts at its rest height, so these 6 s are spent on becoming still and passing the
  // sleep delay.
  rt.RunFrames(300, 0.02f);
  ASSERT_TRUE(box.IsSleeping());
  box.SetVelocity(Vector3(0, 0, 5));
  EXPECT_FALSE(box.IsSleeping());
  EXPECT_EQ(box.Velocity(), Vector3(0, 0, 5));  // immediate read-back
  rt.RunFrames(5, 0.02f);
  // At 5 m/s, 0.1 s covers 0.5 m at most; 0.2 leaves room for friction.
  EXPECT_GT(box.GetTransform().Position().z, 0.2f);
}

TEST_F(PhysicsTest, TransformWriteTeleportsBodyBeforeNextStepKeepingVelocity) {
  RigidBody& body = DynamicBox("Car", Vector3(0, 10, 0), Vector3(1.0f));
  body.SetUseGravity(false);
  body.SetVelocity(Vector3(1, 0, 0));
  rt.RunFrames(1, 0.02f);
  body.GetTransform().SetPosition(Vector3(50, 12, 0));
  rt.RunFrames(1, 0.02f);
  // The written x = 50 plus one step at 1 m/s gives 50.02. Exactly 50 would mean the write landed
  // after the step, and about 1.04 that the simulation overwrote it.
  EXPECT_NEAR(body.GetTransform().Position().x, 50.02f, 1e-3f);
  EXPECT_NEAR(body.GetTransform().Position().y, 12.0f, 1e-3f);
  EXPECT_EQ(body.Velocity(), Vector3(1, 0, 0));
  // An ancestor write moves the body too.
  SceneObject& rig = Object("Rig", Vector3(0.0f));
  body.GetTransform().SetParent(&rig.GetTransform());
  rig.GetTransform().SetPosition(Vector3(0, 5, 0));
  RaycastHit hit;
  // No frame runs between the rig's move and this ray. The body goes from y = 12 to 17, so its top
  // face is at 17.5.
  ASSERT_TRUE(world.Raycast(Vector3(body.GetTransform().Position().x, 30, 0), Vector3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 17.5f, 1e-2f);  // synced before the query
}

TEST_F(PhysicsTest, DragFollowsPerSecondRule) {
  RigidBody& body = DynamicBox("Drag", Vector3(0, 10, 0), Vector3(1.0f));
  body.SetUseGravity(false);
  body.SetDrag(2.0f);
  body.SetVelocity(Vector3(10, 0, 0));
  rt.RunFrames(1, 0.02f);
  // The factor is linear in the step: 10 * (1 - 0.04) = 9.6. Exponential decay would give 9.608,
  // which the tolerance rejects.
  EXPECT_NEAR(body.Velocity().x, 10.0f * (1.0f - 2.0f * 0.02f), 1e-3f);
}

TEST_F(PhysicsTest, AngularSpeedIsClampedToMaximum) {
  RigidBody& body = DynamicBox("Spin", Vector3(0, 10, 0), Vector3(1.0f));
  body.SetUseGravity(false);
  // With drag left on, the speed could end below the limit and the comparison would no longer
  // measure the clamp alone.
  body.SetAngularDrag(0.0f);
  body.SetAngularVelocity(Vector3(0, 50, 0));
  rt.RunFrames(1, 0.02f);
  EXPECT_NEAR(glm::length(body.AngularVelocity()), RigidBody::cDefaultMaxAngularVelocity, 1e-3f);
}

TEST_F(PhysicsTest, KinematicMovePushesDynamicBody) {
  Ground();
  SceneObject& pusherObj = Object("Pusher", Vector3(-2, 0.5f, 0));
  pusherObj.AddComponent<BoxCollider>().SetSize(Vector3(1.0f));
  auto& pusher = pusherObj.AddComponent<RigidBody>();
  pusher.SetKinematic(true);
  RigidBody& crate = DynamicBox("Crate", Vector3(0, 0.5f, 0), Vector3(1.0f));
  rt.RunFrames(10, 0.02f);
  const float crateX = crate.GetTransform().Position().x;
  // The target is accumulated separately because Position() still returns the old pose after
  // MovePosition, until a step has run.
  Vector3 target = pusher.Position();
  for (int i = 0; i < 60; ++i) {
    target.x += 0.05f;  // 2.5 m/s
    pusher.MovePosition(target);
    EXPECT_NEAR(pusher.Position().x, target.x - 0.05f, 1e-4f);  // old value until the step runs
    rt.RunFrames(1, 0.02f);
    EXPECT_NEAR(pusher.Position().x, target.x, 1e-4f);
  }
  // The pusher travels 60 * 0.05 = 3 m and the gap between the facing sides is 1 m, so the crate
  // is pushed about 2 m.
  EXPECT_GT(crate.GetTransform().Position().x, crateX + 1.0f);
  EXPECT_NEAR(pusher.GetTransform().Position().x, target.x, 1e-4f);
}

TEST_F(PhysicsTest, PointVelocityAddsSpin) {
  RigidBody& body = DynamicBox("Wheel", Vector3(0, 10, 0), Vector3(1.0f));
  body.SetUseGravity(false);
  body.SetVelocity(Vector3(1, 0, 0));
  body.SetAngularVelocity(Vector3(0, 2, 0));
  const Vector3 v = body.PointVelocity(body.WorldCenterOfMass() + Vector3(0, 0, 1));
  EXPECT_NEAR(v.x, 1.0f + 2.0f, 1e-4f);  // (0,2,0) x (0,0,1) = (2,0,0)
}

TEST_F(PhysicsTest, EveryWriteWakesASleepingBody) {
  // A parked car whose driver presses the throttle must not stay asleep.
  struct Write {
    const char* name;
    std::function<void(RigidBody&, HingeJoint&)> apply;
  };
  // Each entry changes something by a non-zero amount, since zero forces are expected to leave a
  // body asleep. The name doubles as the object name for the later lookup, so it must be unique.
  const Write writes[] = {
      {"velocity", [](RigidBody& b, HingeJoint&) { b.SetVelocity(Vector3(0, 0, 0.1f)); }},
      {"angular velocity", [](RigidBody& b, HingeJoint&) { b.SetAngularVelocity(Vector3(0, 0.1f, 0)); }},
      {"force", [](RigidBody& b, HingeJoint&) { b.AddForce(Vector3(0, 0, 1)); }},
      {"force at position", [](RigidBody& b, HingeJoint&) { b.AddForceAtPosition(Vector3(0, 0, 1), b.Position()); }},
      {"torque", [](RigidBody& b, HingeJoint&) { b.AddTorque(Vector3(0, 1, 0)); }},
      {"centre of mass", [](RigidBody& b, HingeJoint&) { b.SetCenterOfMass(Vector3(0, -0.1f, 0)); }},
      {"mass", [](RigidBody& b, HingeJoint&) { b.SetMass(2.0f); }},
      {"kinematic on and off", [](RigidBody& b, HingeJoint&) { b.SetKinematic(true), b.SetKinematic(false); }},
      {"position", [](RigidBody& b, HingeJoint&) { b.SetPosition(b.Position() + Vector3(0, 0, 0.01f)); }},
      {"joint spring", [](RigidBody&, HingeJoint& j) { j.SetSpring(JointSpring{10, 1, 5}); }},
      {"joint limits", [](RigidBody&, HingeJoint& j) { j.SetLimits(JointLimits{-5, 5, 0}); }},
  };
  Ground();
  for (size_t i = 0; i < std::size(writes); ++i) {
    SCOPED_TRACE(writes[i].name);
    RigidBody& box = DynamicBox(writes[i].name, Vector3(3.0f * static_cast<float>(i), 0.5f, 0), Vector3(1.0f));
    auto& hinge = box.Owner().AddComponent<HingeJoint>();  // to the world, free about x
    hinge.SetAnchor(Vector3(0, -0.5f, 0));
    (void)hinge;
  }
  rt.RunFrames(300, 0.02f);
  for (size_t i = 0; i < std::size(writes); ++i) {
    SCOPED_TRACE(writes[i].name);
    RigidBody& box = *rt.FindObjectByName(writes[i].name)->GetComponent<RigidBody>();
    // Without this, a box that never fell asleep would pass the check after the write.
    ASSERT_TRUE(box.IsSleeping());
    writes[i].apply(box, *box.Owner().GetComponent<HingeJoint>());
    // No step runs after the write, so the setter itself has to wake the body, including the joint
    // setters, which reach it through the hinge.
    EXPECT_FALSE(box.IsSleeping());
  }
}

TEST_F(PhysicsTest, ZeroForcesLeaveASleepingBodyAsleep) {
  // Scripts that add a force every step (anti-roll bars on a level axle) add
  // zero at rest: that changes nothing and must not keep the body awake.
  const std::function<void(RigidBody&)> writes[] = {
      [](RigidBody& b) { b.AddForce(Vector3(0.0f)); },
      [](RigidBody& b) { b.AddForce(Vector3(0.0f), ForceMode::Impulse); },
      [](RigidBody& b) { b.AddForceAtPosition(Vector3(0.0f), b.Position() + Vector3(1, 0, 0)); },
      [](RigidBody& b) { b.AddTorque(Vector3(0.0f)); },
      [](RigidBody& b) { b.AddTorque(Vector3(0.0f), ForceMode::VelocityChange); },
      [](RigidBody& b) { b.AddRelativeForce(Vector3(0.0f)); },
  };
  Ground();
  RigidBody& box = DynamicBox("Box", Vector3(0, 0.5f, 0), Vector3(1.0f));
  rt.RunFrames(200, 0.02f);
  for (size_t i = 0; i < std::size(writes); ++i) {
    SCOPED_TRACE(i);
    // Repeated on every pass: the frame at the end of the loop lets a delayed wake from the
    // previous write show up here.
    ASSERT_TRUE(box.IsSleeping());
    writes[i](box);
    EXPECT_TRUE(box.IsSleeping());
    rt.RunFrames(1, 0.02f);
  }
}

TEST_F(PhysicsTest, SetPositionReadsBackAtOnceAndWorldBoundsFollow) {
  RigidBody& body = DynamicBox("Body", Vector3(0, 10, 0), Vector3(2.0f));
  body.SetUseGravity(false);
  rt.RunFrames(1, 0.02f);
  body.SetPosition(Vector3(5, 6, 7));
  EXPECT_NEAR(math::Distance(body.Position(), Vector3(5, 6, 7)), 0.0f, 1e-5f);
  // The bounds are read without a step after SetPosition. The 2 m cube reaches 1 m each way from
  // (5, 6, 7), hence x from 4 and z up to 8.
  const Bounds b = body.Owner().GetComponent<BoxCollider>()->WorldBounds();
  EXPECT_NEAR(b.Min().x, 4.0f, 0.05f);
  EXPECT_NEAR(b.Max().z, 8.0f, 0.05f);
}

}  // namespace
