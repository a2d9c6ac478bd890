// Every physics setter rejects NaN and infinities with one error line and keeps its state.
#include "PhysicsFixture.h"

#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

// Feeds NaN and infinities into rigid body and joint setters, and then into the simulation itself,
// to check both lines of defence. A table of named setters lets one loop try each bad value on
// each setter, comparing the body's state before and after and counting error lines. The last test
// gets past the setters with finite values that overflow only when summed, so the world has to
// restore the body by itself.
struct Setter {
  const char* name;
  std::function<void(RigidBody&, float)> write;
};

TEST_F(PhysicsTest, SettersRejectNonFiniteValuesAndKeepState) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  const Setter setters[] = {
      {"position", [](RigidBody& b, float v) { b.SetPosition(Vector3(v, 0, 0)); }},
      {"rotation", [](RigidBody& b, float v) { b.SetRotation(Quaternion(v, 0, 0, 0)); }},
      {"velocity", [](RigidBody& b, float v) { b.SetVelocity(Vector3(0, v, 0)); }},
      {"angular velocity", [](RigidBody& b, float v) { b.SetAngularVelocity(Vector3(0, 0, v)); }},
      {"force", [](RigidBody& b, float v) { b.AddForce(Vector3(v, 0, 0)); }},
      {"force at position", [](RigidBody& b, float v) { b.AddForceAtPosition(Vector3(1, 0, 0), Vector3(v, 0, 0)); }},
      {"torque", [](RigidBody& b, float v) { b.AddTorque(Vector3(0, v, 0)); }},
      {"mass", [](RigidBody& b, float v) { b.SetMass(v); }},
      {"center of mass", [](RigidBody& b, float v) { b.SetCenterOfMass(Vector3(0, v, 0)); }},
      {"drag", [](RigidBody& b, float v) { b.SetDrag(v); }},
      {"angular drag", [](RigidBody& b, float v) { b.SetAngularDrag(v); }},
      {"move position", [](RigidBody& b, float v) { b.MovePosition(Vector3(0, 0, v)); }},
  };
  RigidBody& body = DynamicBox("Body", Vector3(1, 2, 3), Vector3(1.0f), 5.0f);
  // With gravity off and a steady velocity, the body has a known state that is not all zeros, so a
  // setter that resets a value instead of keeping it would show.
  body.SetUseGravity(false);
  body.SetVelocity(Vector3(1, 0, 0));
  rt.RunFrames(1, 0.02f);
  for (const Setter& s : setters) {
    for (float v : bad) {
      // State is read again before every write, so each check stands on its own and does not
      // depend on earlier setters.
      const Vector3 pos = body.Position(), vel = body.Velocity(), ang = body.AngularVelocity();
      const float mass = body.Mass(), drag = body.Drag(), angDrag = body.AngularDrag();
      const Vector3 com = body.CenterOfMass();
      // A new capture for each write keeps the count at one error per rejected call.
      LogCapture log;
      s.write(body, v);
      EXPECT_EQ(log.Count(LogLevel::Error), 1) << s.name << " " << v;
      EXPECT_EQ(body.Position(), pos) << s.name;
      EXPECT_EQ(body.Velocity(), vel) << s.name;
      EXPECT_EQ(body.AngularVelocity(), ang) << s.name;
      EXPECT_EQ(body.Mass(), mass) << s.name;
      EXPECT_EQ(body.Drag(), drag) << s.name;
      EXPECT_EQ(body.AngularDrag(), angDrag) << s.name;
      EXPECT_EQ(body.CenterOfMass(), com) << s.name;
    }
  }
  // Forces, torques and move targets take effect only in a step, so the getters above can't show
  // whether a bad one was stored. Running on reveals it: the position would turn non-finite or the
  // recovery counter would rise.
  rt.RunFrames(2, 0.02f);
  EXPECT_TRUE(std::isfinite(body.Position().x));
  EXPECT_EQ(world.NonFiniteRecoveries(), 0u);
}

TEST_F(PhysicsTest, JointSettersRejectNaN) {
  RigidBody& a = DynamicBox("A", Vector3(0, 5, 0), Vector3(1.0f));
  auto& hinge = a.Owner().AddComponent<HingeJoint>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LogCapture log;
  hinge.SetAnchor(Vector3(nan, 0, 0));
  hinge.SetAxis(Vector3(0, nan, 0));
  hinge.SetBreakForce(nan);
  hinge.SetSpring(JointSpring{nan, 0, 0});
  hinge.SetLimits(JointLimits{nan, 0, 0});
  // Five calls, one error each: a struct with one bad member is rejected with a single line.
  EXPECT_EQ(log.Count(LogLevel::Error), 5);
  EXPECT_EQ(hinge.Anchor(), Vector3(0.0f));
  EXPECT_EQ(hinge.Axis(), Vector3(1, 0, 0));
  // The break force starts out infinite, so infinity is a legal value here and the rejected NaN
  // has to leave it in place.
  EXPECT_TRUE(std::isinf(hinge.BreakForce()));
}

TEST_F(PhysicsTest, NonFiniteSimulationStateIsRestoredAndCounted) {
  RigidBody& body = DynamicBox("Body", Vector3(0, 5, 0), Vector3(1.0f));
  // Gives the world some good steps first, so there is a finite state to go back to.
  rt.RunFrames(2, 0.02f);
  const Vector3 safe = body.GetTransform().Position();
  // A listener that corrupts the body just before the solver, as a degenerate contact could.
  struct Corrupt : PhysicsStepListener {
    RigidBody* body;
    void OnPrePhysicsStep(PhysicsWorld&, float) override {
      // Two finite impulses whose sum overflows to infinity.
      body->AddForce(Vector3(3e38f, 0, 0), ForceMode::Impulse);
      // A float holds up to about 3.4e38, so each impulse of 3e38 passes the setter's check, but
      // their sum of 6e38 does not fit.
      body->AddForce(Vector3(3e38f, 0, 0), ForceMode::Impulse);
    }
  } corrupt;
  corrupt.body = &body;
  world.AddStepListener(&corrupt);
  LogCapture log;
  rt.RunFrames(1, 0.02f);
  // The listener is a local object that the world knows by pointer, so it is removed before it
  // goes out of scope.
  world.RemoveStepListener(&corrupt);
  EXPECT_EQ(world.NonFiniteRecoveries(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "non-finite"), 1);
  // The restored position may differ a little from the saved one, hence the 0.1 tolerance, but the
  // velocity has to be exactly zero.
  EXPECT_NEAR(math::Distance(body.GetTransform().Position(), safe), 0.0f, 0.1f);
  EXPECT_EQ(body.Velocity(), Vector3(0.0f));
}

}  // namespace
