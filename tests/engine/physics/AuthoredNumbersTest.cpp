// Numbers authored in scene files reach the physics only when they make sense:
// a value that overflows float, an integer that would wrap, a name of the wrong
// type or a physical quantity outside its sane range is one error line naming
// file, object and field; the field keeps its default and the scene simulates.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "PhysicsFixture.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/WheelCollider.h"

using namespace engine;
using namespace engine::test;
namespace fs = std::filesystem;

namespace {

// Feeds unusable numbers to the physics by two routes and checks that each is reported once and
// the simulation stays finite. The first test writes a scene to a temporary folder, loads it,
// matches the captured log against a list of errors, then checks the surviving values and runs on.
// The second builds objects in code and pushes NaN, infinity and an enormous torque through the
// Transform, object creation and a wheel. Both end by requiring that the world's own non-finite
// recovery count is still zero.
std::string Lines(const LogCapture& log) {
  std::string out;
  for (const LogLine& l : log.Lines()) out += l.text + "\n";
  return out;
}

TEST_F(PhysicsTest, AuthoredNumbersOutOfRangeAreRefusedByName) {
  RegisterPhysicsTypes();
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("rovan-authored-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  rt.Assets().SetRoot(root);
  // JSON has no number for infinity, so it appears as a string. 1e300 is a valid double but too
  // large for a float, while 3e38 and 1e-45 fit a float and can only fail the range check. The
  // layer is 2^32 + 3 and the id 2^32 + 1, which would wrap to a plausible 3 and 1.
  std::ofstream(root / "scenes/s.json") << R"({"objects": [
    {"name": "Car", "position": ["Infinity", 0, 0], "components": [{"type": "BoxCollider"},
      {"type": "RigidBody", "fields": {"Mass": 1e-45, "Drag": 3e38, "AngularDrag": 1e300}}]},
    {"name": "Far", "position": [1e6, 0, 0], "rotation": [0, "Infinity", 0], "scale": [1, 1e300, 1]},
    {"name": "Layered", "layer": 4294967299, "id": 4294967297},
    {"name": 5},
    {"name": "Wheel", "position": [0, 2, 0], "components": [{"type": "RigidBody"}, {"type": "WheelCollider", "fields": {
      "Mass": 3e38, "Radius": 0, "SuspensionSpring": {"Spring": -5, "Damper": 1e300, "TargetPosition": 0.5}}}]},
    {"name": "Hinge", "position": [5, 2, 0], "components": [{"type": "BoxCollider"}, {"type": "RigidBody"},
      {"type": "HingeJoint", "fields": {"UseSpring": true, "Spring": {"Spring": 1e11, "Damper": 5}}}]}
  ]})";
  LogCapture log;
  rt.SetBuildScenes({{"s", "scenes/s.json", {}}});
  ASSERT_TRUE(rt.LoadScene("s"));
  rt.RunFrame(0.02f);
  const std::string file = (root / "scenes/s.json").string() + ": ";
  // One entry per bad value. A value inside a nested struct is reported under the component and
  // struct name, and the object whose name is 5 appears as "Object".
  const char* expected[] = {
      "Car: position: [\"Infinity\",0,0] is not finite or beyond 100000 on an axis",
      "Car (RigidBody): Mass: 1e-45 is outside 0.001..1000000",
      "Car (RigidBody): Drag: 3e+38 is outside 0..10000",
      "Car (RigidBody): AngularDrag: 1e+300 is beyond the range of a float",
      "Far: position: [1000000.0,0,0] is not finite or beyond 100000 on an axis",
      "Far: rotation: Euler angles must be finite",
      "Far: scale: element 1 (1e+300) is beyond the range of a float",
      "Layered: layer: expected an integer 0..31",
      "Layered: id: 4294967297 is beyond the range of an id",
      "Object: name: expected a string, got an integer",
      "Wheel (WheelCollider): Mass: 3e+38 is outside",
      "Wheel (WheelCollider): Radius: 0 is outside 0.001..100",
      "Wheel (WheelCollider).SuspensionSpring: Spring: -5 is outside 0..10000000000",
      "Wheel (WheelCollider).SuspensionSpring: Damper: 1e+300 is beyond the range of a float",
      "Hinge (HingeJoint).Spring: Spring: 100000000000.0 is outside",
  };
  for (const char* e : expected) EXPECT_EQ(log.Count(LogLevel::Error, file + e), 1) << e << "\n" << Lines(log);
  // The total equals the list length, so no valid field beside a bad one raised an error of its
  // own.
  EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(std::size(expected)));

  // The defaults stay, and what was valid beside them still loaded.
  SceneObject* car = rt.FindObjectByName("Car");
  // The pointer is dereferenced next, so a missing car ends the test here.
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->GetTransform().Position(), Vector3(0.0f));
  const RigidBody* body = car->GetComponent<RigidBody>();
  EXPECT_EQ(body->Mass(), 1.0f);
  EXPECT_EQ(body->Drag(), 0.0f);
  EXPECT_EQ(body->AngularDrag(), 0.05f);
  EXPECT_EQ(rt.FindObjectByName("Far")->GetTransform().LocalScale(), Vector3(1.0f));
  // A wrapped layer would read 3 here.
  EXPECT_EQ(rt.FindObjectByName("Layered")->Layer(), 0);
  const WheelCollider* wheel = rt.FindObjectByName("Wheel")->GetComponent<WheelCollider>();
  EXPECT_EQ(wheel->Mass(), 20.0f);
  EXPECT_EQ(wheel->Radius(), 0.5f);
  EXPECT_EQ(wheel->SuspensionSpring().targetPosition, 0.5f);
  // Refusal is per member: the damper of 5 is kept although the Spring value in the same struct
  // was refused.
  EXPECT_EQ(rt.FindObjectByName("Hinge")->GetComponent<HingeJoint>()->Spring().damper, 5.0f);

  // Simulates one second, long enough for a bad value that slipped through to spread into the
  // poses.
  rt.RunFrames(50, 0.02f);
  EXPECT_TRUE(std::isfinite(car->GetTransform().Position().y));
  EXPECT_EQ(world.NonFiniteRecoveries(), 0u);
  fs::remove_all(root);
}

}  // namespace

namespace {

// Joins the captured lines so that a failed count shows what was logged instead.
std::string Dump(const LogCapture& log) {
  std::string out;
  for (const LogLine& l : log.Lines()) out += l.text + "\n";
  return out;
}

TEST_F(PhysicsTest, NonFinitePosesAndHugeTorquesRecoverWithOneErrorEach) {
  // The ground's top face is at y = 0 and the unit box below starts at y = 0.5, so it begins at
  // rest and its pose should hardly change.
  StaticBox("Ground", Vector3(0, -0.5f, 0), Vector3(50, 1, 50));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  // Written through the Transform: the Transform gets the body's pose back, both agree.
  RigidBody& body = DynamicBox("Body", Vector3(0, 0.5f, 0), Vector3(1.0f));
  rt.RunFrames(5, 0.02f);
  // Reference pose after settling; the recovery has to bring the body back to it.
  const Vector3 before = body.Position();
  {
    LogCapture log;
    body.GetTransform().SetPosition(Vector3(nan, 0, 0));
    rt.RunFrames(50, 0.02f);
    // One bad write followed by 50 frames must still give one error, so the NaN cannot linger in
    // the Transform and be reported again.
    EXPECT_EQ(log.Count(LogLevel::Error, "RigidBody 'Body': its Transform was given a non-finite pose"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(std::isfinite(body.GetTransform().Position().x));
    // Checks that Transform and body agree with each other; the next line checks that they agree
    // on the old place and not on the origin.
    EXPECT_NEAR(glm::distance(body.GetTransform().Position(), body.Position()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(body.Position(), before), 0.0f, 0.05f);
  }
  // Created where nothing is finite: placed at the origin once, not reported every step.
  {
    LogCapture log;
    SceneObject& o = Object("Lost", Vector3(inf, 0, 0));
    o.AddComponent<BoxCollider>();
    RigidBody& lost = o.AddComponent<RigidBody>();
    rt.RunFrames(50, 0.02f);
    EXPECT_EQ(log.Count(LogLevel::Error, "RigidBody 'Lost': created at a non-finite pose; placed at the origin"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The origin is where Body already rests, so contacts may push this box elsewhere. Only
    // finiteness is checked, not a position.
    EXPECT_TRUE(std::isfinite(lost.Position().x));
    EXPECT_TRUE(std::isfinite(o.GetTransform().Position().x));
  }
  // A torque beyond any drive train is clamped, once reported, and the wheel spins at a finite rate.
  {
    SceneObject& carObject = Object("Cart", Vector3(10, 1, 0));
    carObject.AddComponent<BoxCollider>().SetSize(Vector3(1, 0.2f, 2));
    carObject.AddComponent<RigidBody>().SetMass(200.0f);
    // The wheel is a child of the cart, which already has its RigidBody when the wheel is added.
    auto& wheel = Object("Wheel", Vector3(0, -0.3f, 0), &carObject).AddComponent<WheelCollider>();
    LogCapture log;
    for (int i = 0; i < 50; ++i) {
      // 3e38 is still a finite float, so a finiteness check alone would let it through. It is set
      // again before each of the 50 steps, yet only one error may appear.
      wheel.SetMotorTorque(3e38f);
      rt.RunFrames(1, 0.02f);
    }
    // The getter returns the clamped torque, not the requested one.
    EXPECT_EQ(wheel.MotorTorque(), WheelCollider::cMaxMotorTorque);
    EXPECT_EQ(log.Count(LogLevel::Error, "WheelCollider 'Wheel': motor torque 3E+38 N m is beyond"), 1) << Dump(log);
    EXPECT_TRUE(std::isfinite(wheel.Rpm()));
  }
  EXPECT_EQ(world.NonFiniteRecoveries(), 0u);
}

}  // namespace
