// The vehicle base: bounds and the AI-detection box at creation, the travel
// angle and direction, collision events, and the reset of a car on its roof.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VehicleFixture.h"
#include "engine/core/Log.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Primitives.h"
#include "game/core/C.h"

using engine::Quaternion;
using engine::Vector3;
using Rovan::VehicleController;
namespace math = engine::math;

namespace {

// Builds small vehicles from boxes, or drops the generated test car, and checks what the vehicle
// base reports after creation, after fixed steps and after a reset. BoxVehicle assembles the
// object while it is inactive and activates it last, so creation sees the finished hierarchy. The
// tests then set a velocity, camera or pose, advance the runtime with Step or Run, and read the
// controller. Settings belong to the runtime, so a value that creation reads has to be written
// before the vehicle is built.
class VehicleControllerTest : public rovan_test::VehicleTest {
 protected:
  /// A vehicle root with a body, a COM child and box renderers of the given
  /// sizes at the given local positions; created (its creation call runs)
  /// at pos and rot.
  VehicleController& BoxVehicle(const std::vector<std::pair<Vector3, Vector3>>& boxes, const Vector3& pos,
                                const Quaternion& rot) {
    auto& root = Object("Vehicle");
    // Held inactive so that creation waits until the pose, renderers, body and COM reference are
    // all in place.
    root.SetActive(false);
    root.GetTransform().SetPositionAndRotation(pos, rot);
    auto& com = Object("COM", &root);
    com.GetTransform().SetLocalPosition(Vector3(0.0f, 0.3f, 0.2f));
    for (size_t i = 0; i < boxes.size(); ++i) {
      auto& part = Object("Part" + std::to_string(i), &root);
      part.GetTransform().SetLocalPosition(boxes[i].second);
      auto& mesh = rt.Assets().Create<engine::Mesh>(engine::MakeBoxMesh(boxes[i].first));
      part.AddComponent<engine::MeshFilter>().SetSharedMesh(&mesh);
      part.AddComponent<engine::MeshRenderer>().SetMaterials({engine::Ref<engine::Material>()});  // default white
    }
    auto& rb = root.AddComponent<engine::RigidBody>();
    rb.SetMass(1000.0f);
    // A fixed 1 m cube, unrelated to the part sizes, so bounds matching the parts cannot have come
    // from the collider.
    root.AddComponent<engine::BoxCollider>().SetSize(Vector3(1.0f));
    auto& vehicle = root.AddComponent<VehicleController>();
    // Must be assigned before activation: creation copies this child's local position into the
    // body's centre of mass, which the first test checks.
    vehicle.COM = &com.GetTransform();
    root.SetActive(true);
    return vehicle;
  }
};

TEST_F(VehicleControllerTest, CreationMeasuresLocalBoundsPicksTheLargestRendererAndMakesTheDetectionBox) {
  // Written before BoxVehicle runs, because the detection object gets its layer during creation.
  Settings().LayerForAiDetection = 9;
  // Box sizes with squared lengths 4, 9 and 9: the first of the two largest wins.
  const std::vector<std::pair<Vector3, Vector3>> boxes = {{{1.6f, 1.2f, 0.0f}, {0.0f, 0.5f, 1.0f}},
                                                          {{2.0f, 2.0f, 1.0f}, {0.0f, 1.0f, -1.0f}},
                                                          {{1.0f, 2.0f, 2.0f}, {0.5f, 0.5f, 0.0f}}};
  // Tilted about all three axes, so a box measured along world axes in this pose would come out
  // with different extents from the local one.
  const Quaternion rot = math::Euler(10.0f, 90.0f, 25.0f);
  VehicleController& v = BoxVehicle(boxes, Vector3(10.0f, 2.0f, 5.0f), rot);

  // Local box: x -1..1, y -0.5..2, z -1.5..1, whatever the world pose.
  EXPECT_NEAR(math::Distance(v.Bounds().Center(), Vector3(0.0f, 0.75f, -0.25f)), 0.0f, 1e-4f);
  // Part1 spans x -1..1, y 0..2 and z -1.5..-0.5. Part2 lowers the bottom to 0.5 - 1 = -0.5 and
  // reaches z = 1, where the flat Part0 also lies. The union is 2 by 2.5 by 2.5.
  EXPECT_NEAR(math::Distance(v.Bounds().Size(), Vector3(2.0f, 2.5f, 2.5f)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(v.Size(), 2.5f);
  ASSERT_EQ(v.BaseViews.size(), 1u);
  EXPECT_EQ(&v.BaseViews[0]->Owner(), &v.Owner().GetTransform().Find("Part1")->Owner());
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
  // hence the absolute value.
  EXPECT_NEAR(std::fabs(math::Dot(v.GetTransform().Rotation(), rot)), 1.0f, 1e-6f) << "world rotation restored";
  ASSERT_NE(v.RB(), nullptr);
  EXPECT_NEAR(math::Distance(v.RB()->CenterOfMass(), Vector3(0.0f, 0.3f, 0.2f)), 0.0f, 1e-6f);

  engine::Transform* box = v.GetTransform().Find(VehicleController::cAiDetectionObjectName);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Owner().Layer(), 9);
  // With no offset or turn of its own, the child shares the vehicle's axes, so the local bounds
  // can serve directly as the trigger's centre and size.
  EXPECT_EQ(box->LocalPosition(), Vector3(0.0f));
  EXPECT_NEAR(std::fabs(box->LocalRotation().w), 1.0f, 1e-7f);
  auto* trigger = box->GetComponent<engine::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->IsTrigger());
  EXPECT_NEAR(math::Distance(trigger->Size(), v.Bounds().Size()), 0.0f, 1e-6f);
  EXPECT_NEAR(math::Distance(trigger->Center(), v.Bounds().Center()), 0.0f, 1e-6f);

  // Authored BaseViews are kept.
  auto& authored = Object("Authored");
  authored.SetActive(false);
  auto& mesh = rt.Assets().Create<engine::Mesh>(engine::MakeBoxMesh(Vector3(1.0f)));
  authored.AddComponent<engine::MeshFilter>().SetSharedMesh(&mesh);
  auto& renderer = authored.AddComponent<engine::MeshRenderer>();
  authored.AddComponent<engine::RigidBody>();
  // Shares the root's mesh, so the two renderers are equal in size and the child has no advantage
  // if the choice were made by size.
  auto& small = Object("Small", &authored);
  small.AddComponent<engine::MeshFilter>().SetSharedMesh(&mesh);
  auto& other = small.AddComponent<engine::MeshRenderer>();
  auto& w = authored.AddComponent<VehicleController>();
  w.COM = &small.GetTransform();
  w.BaseViews = {&other};
  authored.SetActive(true);
  ASSERT_EQ(w.BaseViews.size(), 1u);
  EXPECT_EQ(w.BaseViews[0].Get(), &other);
  (void)renderer;
}

// The angle is taken in the horizontal plane, positive to the right, while the speed counts the
// climb too: (-1, 5, 1.732) gives -30 degrees but sqrt(29), about 5.39 m/s. Direction is 1 only
// below 90 degrees either side, so exactly 90 already counts as -1. Near standstill both angle and
// direction read 0: at 0.05 m/s sideways the angle is 0, not 90.
TEST_F(VehicleControllerTest, VelocityAngleDirectionAndSpeedFollowTheBodyInTheVehicleFrame) {
  struct Case {
    const char* name;
    float yaw;           // heading of the vehicle (degrees)
    Vector3 localVelocity;  // m/s in the vehicle's axes
    float angle;
    int direction;
  };
  const Case cases[] = {
      {"at rest", 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 0},
      {"straight backwards at 2 m/s", 0.0f, {0.0f, 0.0f, -2.0f}, 180.0f, -1},
      {"sliding right at 0.05 m/s", 0.0f, {0.05f, 0.0f, 0.0f}, 0.0f, 0},
      {"exactly 1 m/s forwards", 0.0f, {0.0f, 0.0f, 1.0f}, 0.0f, 1},
      {"exactly 90 degrees to the right", 0.0f, {1.0f, 0.0f, 0.0f}, 90.0f, -1},
      {"forward right, heading 30", 30.0f, {2.0f, 0.0f, 2.0f}, 45.0f, 1},
      {"forward left with a climb, heading -120", -120.0f, {-1.0f, 5.0f, 1.7320508f}, -30.0f, 1},
      {"backwards left, heading 200", 200.0f, {-3.0f, 0.0f, -3.0f}, -135.0f, -1},
  };
  for (const Case& c : cases) {
    VehicleController& v = BoxVehicle({{{1.0f, 1.0f, 2.0f}, {0.0f, 0.5f, 0.0f}}}, Vector3(0.0f, 50.0f, 0.0f),
                                      math::AngleAxis(c.yaw, Vector3(0, 1, 0)));
    // Gravity would add about 9.81 x 0.02 = 0.2 m/s downwards in a single step, far beyond the
    // speed tolerance.
    v.RB()->SetUseGravity(false);
    // The case velocity is in vehicle axes but the body takes world axes, so it is turned by the
    // heading first.
    v.RB()->SetVelocity(v.GetTransform().TransformDirection(c.localVelocity));
    Step();
    EXPECT_NEAR(v.CurrentSpeed(), math::Magnitude(c.localVelocity), 1e-4f) << c.name;
    EXPECT_NEAR(v.VelocityAngle(), c.angle, 1e-3f) << c.name;
    EXPECT_EQ(v.VehicleDirection(), c.direction) << c.name;
    // Only one step has run, so the previous angle still holds its starting value of 0.
    EXPECT_EQ(v.PrevVelocityAngle(), 0.0f) << c.name;
    rt.Destroy(v.Owner());
    // Runs a frame after the destroy, before the next case places its vehicle at the same point.
    Step();
  }

  VehicleController& v = BoxVehicle({{{1.0f, 1.0f, 2.0f}, {0.0f, 0.5f, 0.0f}}}, Vector3(0.0f, 50.0f, 0.0f),
                                    math::Identity());
  v.RB()->SetUseGravity(false);
  v.RB()->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
  Step(2);
  EXPECT_NEAR(v.SpeedInHour(), 36.0f, 1e-4f);
  // No step follows the change: the unit is looked up when the speed is queried, so 10 m/s goes
  // from 10 x 3.6 = 36 to the mile figure at once.
  Settings().EnumMeasurementSystem = Rovan::MeasurementSystem::Mile;
  EXPECT_NEAR(v.SpeedInHour(), 10.0f * Rovan::C::MPHMult, 1e-4f);
  EXPECT_FALSE(v.VehicleIsGrounded()) << "no wheels";
}

TEST_F(VehicleControllerTest, VisibilityIsSampledAtMostTwiceASecond) {
  VehicleController& v =
      BoxVehicle({{{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}, Vector3(0.0f, 50.0f, 0.0f), math::Identity());
  // Keeps the vehicle at y = 50, where the camera is aimed.
  v.RB()->SetUseGravity(false);
  auto& eye = Object("Camera");
  eye.GetTransform().SetPosition(Vector3(0.0f, 50.0f, -10.0f));
  eye.GetTransform().LookAt(v.GetTransform().Position());
  eye.AddComponent<engine::Camera>();
  Step(5);
  ASSERT_TRUE(v.BaseViews[0]->IsVisible());
  EXPECT_TRUE(v.VehicleIsVisible()) << "the first query evaluates";

  // Off screen 0.3 s later: still the cached answer; 0.6 s after the sample, re-evaluated.
  eye.GetTransform().LookAt(Vector3(0.0f, 50.0f, -60.0f));
  Run(0.3f);
  // The renderer itself is already unseen here, so the true answer on the next line can only be
  // the stored sample.
  ASSERT_FALSE(v.BaseViews[0]->IsVisible());
  EXPECT_TRUE(v.VehicleIsVisible());
  Run(0.3f);
  EXPECT_FALSE(v.VehicleIsVisible());
}

TEST_F(VehicleControllerTest, CollisionsBecomeEventsCarryingTheVehicleAndTheRecord) {
  Ground();
  VehicleController& v =
      BoxVehicle({{{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}, Vector3(0.0f, 0.6f, 0.0f), math::Identity());
  std::vector<std::string> calls;
  v.CollisionAction.Add([&](VehicleController* self, const engine::Collision& c) {
    EXPECT_EQ(self, &v);
    calls.push_back("begin:" + c.sceneObject->Name());
  });
  v.CollisionStayAction.Add([&](VehicleController* self, const engine::Collision& c) {
    EXPECT_EQ(self, &v);
    calls.push_back("stay:" + c.sceneObject->Name());
  });
  // The cube's underside starts at 0.6 - 0.5 = 0.1 m, so it lands after roughly 0.14 s and the
  // rest of the second produces stay events.
  Run(1.0f);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "begin:Ground");
  EXPECT_EQ(calls[1], "stay:Ground");
  // Continued contact must not raise a second begin event.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin:Ground"), 1);
}

TEST_F(VehicleControllerTest, ResetLiftsACarOnItsRoofTwoMetresAndSetsItUprightKeepingItsHeading) {
  Ground();
  // A roll of 180 degrees turns the car about its own forward axis, so the 30 degree heading
  // survives being upside down.
  VehicleController& car = TestCar(Vector3(0.0f, 2.0f, 0.0f), 30.0f, 180.0f);
  Run(3.0f);
  engine::Transform& t = car.GetTransform();
  ASSERT_LT(t.Up().y, -0.9f) << "lies on its roof";
  EXPECT_FALSE(car.VehicleIsGrounded());
  const Vector3 before = t.Position();
  // Flattened and renormalised because a car resting on its roof may pitch slightly; the upright
  // car is compared with the horizontal heading alone.
  const Vector3 forwardBefore = math::Normalized(Vector3(t.Forward().x, 0.0f, t.Forward().z));

  std::vector<std::string> order;
  // The handlers read the live transform, so the recorded strings show the pose at the moment of
  // each call: still inverted before, already upright after.
  car.BeforeResetVehicleAction.Add([&] { order.push_back(t.Up().y < 0.0f ? "before:on roof" : "before:upright"); });
  car.AfterResetVehicleAction.Add([&] { order.push_back(t.Up().y > 0.999f ? "after:upright" : "after:not upright"); });
  car.ResetVehicle();
  EXPECT_EQ(order, (std::vector<std::string>{"before:on roof", "after:upright"}));
  // Checked before another step runs, so gravity has not yet changed the height or the zeroed
  // velocities.
  EXPECT_NEAR(t.Position().y, before.y + 2.0f, 1e-5f);
  EXPECT_NEAR(t.Position().x, before.x, 1e-5f);
  EXPECT_NEAR(t.Position().z, before.z, 1e-5f);
  EXPECT_NEAR(math::SignedAngle(Vector3(0, 0, 1), t.Forward(), Vector3(0, 1, 0)), 30.0f, 0.5f);
  // Tighter than the 30 degree check above: a dot product within 1e-5 of 1 allows only about 0.26
  // degrees, measured from where the car actually lay.
  EXPECT_NEAR(math::Dot(forwardBefore, t.Forward()), 1.0f, 1e-5f) << "heading kept";
  EXPECT_EQ(car.RB()->Velocity(), Vector3(0.0f));
  EXPECT_EQ(car.RB()->AngularVelocity(), Vector3(0.0f));

  // It then drops onto its wheels.
  Run(3.0f);
  EXPECT_TRUE(car.VehicleIsGrounded());
  EXPECT_GT(t.Up().y, 0.99f);
}

}  // namespace
