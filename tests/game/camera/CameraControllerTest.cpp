// The player's camera on the test car: preset poses by vehicle size, skipping
// first person without a seat, the stored preset index (kept across a new
// camera, wrapped into range), obstacle pull-in against a wall but not a
// moving body, the automatic look into slides and backwards, and pivots that
// keep their pace under a time scale.
#include <cmath>

#include "../vehicle/VehicleFixture.h"
#include "engine/core/Prefs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/Camera.h"
#include "game/camera/CameraController.h"
#include "game/camera/GameCameraTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/PlayerLookInput.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

// Gives the camera controller its car data without a real gearbox. IsCar answers true for whatever
// vehicle it is asked about, and there is no trailer event to subscribe to.
struct GearSource : Rovan::ICameraCarSource {
  int gear = 1;
  bool IsCar(const Rovan::VehicleController&) const override { return true; }
  // Fills in the gear alone; the other fields of the state stay as the caller passed them.
  void Read(const Rovan::VehicleController&, Rovan::CameraCarState& out) const override { out.CurrentGear = gear; }
  engine::Event<>* OnConnectTrailer(Rovan::VehicleController&) const override { return nullptr; }
};

class CameraTest : public VehicleTest {
 protected:
  CameraTest() {
    Rovan::RegisterGamePlayerTypes();
    Rovan::RegisterGameCameraTypes();
    Rovan::CameraController::SetCarSource(&mGears);
  }
  // The source is set through a static call, so the pointer would outlive the fixture. This body
  // runs before mGears is destroyed, so the controller is not left holding a dangling address.
  ~CameraTest() override { Rovan::CameraController::SetCarSource(nullptr); }

  // One preset in short form. The defaults describe a chase view with both markers, so {} is a
  // complete spec and {true} changes it to first person. With withMax false no max marker is made
  // and maxPose is ignored.
  struct PresetSpec {
    bool firstPerson = false;
    Vector3 minPose{0, 2, -6};
    Vector3 maxPose{0, 6, -20};
    bool withMax = true;
  };

  /// The rig in code: root > yaw pivot > pitch pivot > view (+ markers), the
  /// scene's main camera already under the view so no glide starts.
  Rovan::CameraController& Rig(const std::vector<PresetSpec>& specs, bool enableRotation = false,
                               bool checkObstacles = false) {
    engine::SceneObject& root = Object("Rig");
    // Stays inactive while the hierarchy, presets and pivots are wired up; the activation at the
    // end then finds a complete rig.
    root.SetActive(false);
    engine::SceneObject& h = Object("Horizontal", &root);
    engine::SceneObject& v = Object("Vertical", &h);
    engine::SceneObject& view = Object("View", &v);
    engine::SceneObject& camObject = Object("Main Camera", &view);
    camObject.SetTag("MainCamera");
    camObject.AddComponent<engine::Camera>();
    auto& cc = root.AddComponent<Rovan::CameraController>();
    for (const PresetSpec& s : specs) {
      Rovan::CameraPreset p;
      p.IsFirstPerson = s.firstPerson;
      p.EnableRotation = enableRotation;
      p.CheckObstacles = checkObstacles;
      // Shake would offset the view and spoil the comparisons with exact poses.
      p.EnableShake = false;
      // The markers share the view's parent, the pitch pivot, so a marker's local position can be
      // compared directly with the view's local position.
      engine::SceneObject& min = Object("Min", &v);
      min.GetTransform().SetLocalPosition(s.minPose);
      p.MinCameraLocalPosition.Reset(&min.GetTransform());
      if (s.withMax) {
        engine::SceneObject& max = Object("Max", &v);
        max.GetTransform().SetLocalPosition(s.maxPose);
        p.MaxCameraLocalPosition.Reset(&max.GetTransform());
      }
      cc.CameraPresets.push_back(p);
    }
    cc.HorizontalRotation.Reset(&h.GetTransform());
    cc.VerticalRotation.Reset(&v.GetTransform());
    cc.CameraViewTransform.Reset(&view.GetTransform());
    cc.ObstacleMask = engine::LayerMask::DefaultRaycast();
    root.SetActive(true);
    return cc;
  }

  // The ground goes in first, then the car 5 cm above it; the run lets it drop and come to rest
  // before a camera is bound to it.
  Rovan::VehicleController& SettledCar() {
    Ground();
    Rovan::VehicleController& car = TestCar(Vector3(0, 0.05f, 0));
    Run(1.0f);
    return car;
  }

  GearSource mGears;
};

// Sizes from 5 to 40 blend linearly from the min to the max pose and are clamped outside that
// range. 22.5 is halfway: y = 2 + 0.5 x 4 = 4 and z = -6 - 0.5 x 14 = -13.
TEST_F(CameraTest, PresetPoseBlendsByVehicleSizeBetweenTheMarkers) {
  Rovan::CameraController& cc = Rig({{}, {false, {1, 1, -4}, {}, false}});
  const Rovan::CameraPreset& blended = cc.CameraPresets[0];
  const Rovan::CameraPreset& minOnly = cc.CameraPresets[1];
  struct Case {
    float size;
    Vector3 expected;
  } cases[] = {{22.5f, {0, 4, -13}}, {3.0f, {0, 2, -6}}, {5.0f, {0, 2, -6}}, {40.0f, {0, 6, -20}}, {60.0f, {0, 6, -20}}};
  for (const Case& c : cases) {
    const Vector3 p = blended.GetLocalPosition(c.size);
    EXPECT_NEAR(math::Distance(p, c.expected), 0.0f, 1e-4f) << "size " << c.size;
    EXPECT_NEAR(math::Distance(minOnly.GetLocalPosition(c.size), Vector3(1, 1, -4)), 0.0f, 1e-5f)
        << "no max marker: the min pose for size " << c.size;
  }
  Step();
  EXPECT_FALSE(blended.MinCameraLocalPosition) << "markers are destroyed once read";
  EXPECT_FALSE(blended.MaxCameraLocalPosition);
}

TEST_F(CameraTest, FirstPersonIsSkippedWithoutASeatAndTheIndexIsStored) {
  Rovan::VehicleController& car = SettledCar();
  car.FirstPersonCameraPos.Reset();
  // The last preset has equal min and max poses, so its view position is (0, 3, -9) whatever the
  // car's size.
  Rovan::CameraController& cc = Rig({{}, {true}, {false, {0, 3, -9}, {0, 3, -9}}});
  ASSERT_TRUE(cc.Initialize(&car));
  EXPECT_EQ(cc.ActivePresetIndex(), 0);
  cc.SetNextCamera();
  EXPECT_EQ(cc.ActivePresetIndex(), 2) << "straight to the far chase view";
  // The fallback of -1 is no valid index, so a missing key fails here instead of passing for a
  // stored preset.
  EXPECT_EQ(rt.GetPrefs().GetInt("CameraIndex0", -1), 2);
  EXPECT_TRUE(cc.SoftMoveRunning());
  Run(3.0f);
  EXPECT_FALSE(cc.SoftMoveRunning());
  EXPECT_NEAR(math::Distance(cc.CameraViewTransform->LocalPosition(), Vector3(0, 3, -9)), 0.0f, 1e-3f);
  cc.SetNextCamera();
  EXPECT_EQ(cc.ActivePresetIndex(), 0) << "wraps past the last preset";
}

// From the seat the headliner is closer than the camera's usual near plane:
// the seat view pulls the plane in, the chase views and an unbound camera
// have the camera's own back.
TEST_F(CameraTest, TheSeatViewPullsTheNearPlaneInAndTheOtherViewsPutItBack) {
  Rovan::VehicleController& car = SettledCar();
  ASSERT_TRUE(car.FirstPersonCameraPos);
  Rovan::CameraController& cc = Rig({{}, {true}});
  engine::Camera* camera = engine::Camera::Main(rt);
  ASSERT_NE(camera, nullptr);
  // Set before Initialize, so this is the value the controller has to put back later.
  camera->SetNearClipPlane(0.3f);
  ASSERT_TRUE(cc.Initialize(&car));
  EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.3f);
  cc.SetNextCamera();
  ASSERT_EQ(cc.ActivePresetIndex(), 1);
  EXPECT_FLOAT_EQ(camera->NearClipPlane(), Rovan::CameraController::cFirstPersonNearClip);
  cc.SetNextCamera();
  EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.3f) << "back in the chase view";
  // With two presets the third switch lands on index 1 again, so Uninitialize is called from the
  // seat view.
  cc.SetNextCamera();
  cc.Uninitialize();
  EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.3f) << "let go from the seat view";
}

// Wrapping must also work below zero: with three presets 5 becomes 2 and -1 becomes 2, where a
// bare C++ remainder would leave -1.
TEST_F(CameraTest, TheStoredIndexIsTakenByTheNextCameraAndWrappedIntoRange) {
  Rovan::VehicleController& car = SettledCar();
  struct Case {
    int stored, expected;
  } cases[] = {{1, 1}, {2, 2}, {3, 0}, {5, 2}, {-1, 2}};
  for (const Case& c : cases) {
    rt.GetPrefs().SetInt("CameraIndex0", c.stored);
    Rovan::CameraController& cc = Rig({{}, {}, {}});
    ASSERT_TRUE(cc.Initialize(&car));
    EXPECT_EQ(cc.ActivePresetIndex(), c.expected) << "stored " << c.stored;
    // Each round builds a new rig with its own camera tagged MainCamera, so the old one is
    // released and destroyed, and a frame run, before the next.
    cc.Uninitialize();
    rt.Destroy(cc.Owner());
    Step();
  }
}

TEST_F(CameraTest, AWallPullsTheViewInButAMovingBodyDoesNot) {
  Rovan::VehicleController& car = SettledCar();
  Rovan::CameraController& cc = Rig({{false, {0, 1, -10}, {0, 1, -10}}}, false, true);
  ASSERT_TRUE(cc.Initialize(&car));
  Step();
  engine::Transform& view = *cc.CameraViewTransform.Live();
  // The unobstructed position, taken by value before the wall exists; both later checks are
  // measured against it.
  const Vector3 free = view.Position();

  engine::SceneObject& wall = Object("Wall");
  wall.GetTransform().SetPosition(Vector3(0, 2, -6));
  wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(4, 4, 0.2f));
  Step();
  const Vector3 root = cc.GetTransform().Position();
  const Vector3 pulled = view.Position();
  const Vector3 dir = math::Normalized(free - root);
  // Walks from the root along dir until z reaches -5.9, which is the wall's centre at -6 plus half
  // its 0.2 m thickness. The view lies behind the root, so dir.z is negative and the distance
  // comes out positive.
  const Vector3 hit = root + dir * ((-5.9f - root.z) / dir.z);  // the wall's near face
  EXPECT_NEAR(math::Distance(pulled, hit - dir * 0.1f), 0.0f, 0.01f)
      << "0.1 m in front of the wall on the line to the root";

  // The wall has to go first: the mover takes the same place and size, leaving the rigid body as
  // the difference under test.
  rt.Destroy(wall);
  engine::SceneObject& mover = Object("Moving car");
  mover.GetTransform().SetPosition(Vector3(0, 2, -6));
  mover.AddComponent<engine::BoxCollider>().SetSize(Vector3(4, 4, 0.2f));
  auto& body = mover.AddComponent<engine::RigidBody>();
  // Without gravity the box stays in the line of sight during the step.
  body.SetUseGravity(false);
  Step();
  EXPECT_NEAR(math::Distance(view.Position(), free), 0.0f, 0.02f) << "a body with a rigid body never blocks";
}

TEST_F(CameraTest, TargetYawLooksIntoSlidesAndBackwardsInReverse) {
  Rovan::VehicleController& car = SettledCar();
  Rovan::CameraController& cc = Rig({{}}, true);
  ASSERT_TRUE(cc.Initialize(&car));
  struct Case {
    const char* name;
    float travel;  ///< direction of travel, degrees from the heading
    float speed;
    int gear;
    float expectedYaw;
  } cases[] = {
      {"straight at 20 m/s", 0.0f, 20.0f, 1, 0.0f},
      {"40 degree slide", 40.0f, 20.0f, 1, 20.0f},
      {"rolling backwards in a forward gear", 180.0f, 10.0f, 1, 180.0f},
      {"reverse gear", 180.0f, 3.0f, -1, 180.0f},
  };
  for (const Case& c : cases) {
    mGears.gear = c.gear;
    engine::RigidBody& rb = *car.RB();
    for (int i = 0; i < 3; ++i) {
      // Set again before each step, since the tyres would otherwise bend the motion. The settled
      // car still faces +z, so a world yaw equals the angle from its heading: 40 degrees at 20 m/s
      // gives about (12.9, 0, 15.3).
      rb.SetVelocity(math::Euler(0.0f, c.travel, 0.0f) * Vector3(0, 0, c.speed));
      rb.SetAngularVelocity(Vector3(0.0f));
      Step();
    }
    // Compares magnitudes because 180 and -180 are the same look; the side a slide turns the view
    // to is therefore not checked.
    EXPECT_NEAR(std::fabs(cc.TargetHorizontalRotation()), c.expectedYaw, 2.0f) << c.name;
  }
}

TEST_F(CameraTest, PivotsTurnAtTheirUnscaledPaceInSlowMotion) {
  Rovan::VehicleController& car = SettledCar();
  Rovan::CameraController& cc = Rig({{}}, true);
  engine::SceneObject& inputObject = Object("Input");
  auto& input = inputObject.AddComponent<Rovan::PlayerLookInput>();
  cc.UserControl.Reset(&input);
  ASSERT_TRUE(cc.Initialize(&car));
  ASSERT_TRUE(input.Initialize(&car));
  rt.GetTime().SetScale(0.3f);
  input.SetManualCameraRotation(true);
  // Applied for a single frame, which moves the target yaw by the full 30 degrees; the delta is
  // then cleared so the target stays put while the pivot catches up.
  input.SetViewDelta(engine::Vector2(30.0f, 0.0f));
  Step();
  input.SetManualCameraRotation(false);
  input.SetViewDelta(engine::Vector2(0.0f));
  // Parked: the manual look holds, and the yaw pivot closes in on 30 degrees by
  // unscaled dt x SetRotationSpeed = 0.02 x 5 of the remaining turn per frame.
  Step(9);
  EXPECT_FLOAT_EQ(cc.TargetHorizontalRotation(), 30.0f);
  EXPECT_GT(cc.TimerAfterMouseMove(), 0.0f);
  engine::Quaternion expected = math::Identity();
  // Replays the ten frames, one with input and nine without, using the same kind of step. About
  // 0.9^10 = 0.35 of the turn remains, so the yaw ends near 19.5 degrees.
  for (int i = 0; i < 10; ++i) expected = math::Lerp(expected, math::Euler(0.0f, 30.0f, 0.0f), 0.1f);
  const float yaw = math::EulerAngles(cc.HorizontalRotation->LocalRotation()).y;
  EXPECT_NEAR(yaw, math::EulerAngles(expected).y, 0.05f);
  EXPECT_GT(yaw, 19.0f) << "at a 0.3 time scale with scaled time it would be near 8";
}

}  // namespace
}  // namespace rovan_test
