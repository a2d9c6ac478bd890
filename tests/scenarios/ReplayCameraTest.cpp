// The replay cameras on the test track, with the game paused as a replay
// finds it: the player's car is moved the way a playback moves it (its
// transform set each frame, no physics), and each view must frame it the way
// it promises; ending the replay gives the live camera back bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/render/components/Camera.h"
#include "game/camera/CameraController.h"
#include "game/player/GameController.h"
#include "game/replay/ReplayCamera.h"
#include "game/vehicle/CarController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;
using Rovan::ReplayCameraMode;
namespace math = engine::math;

// A frame is 1/60 s of real time. With the time scale at zero, counts such as 30 or 60 frames
// still mean 0.5 s or 1 s to a view that has to move during the pause.
constexpr float cFrame = 1.0f / 60.0f;

// The shared stage for the camera tests. Each test picks a mode, calls Begin(), moves the car
// through Pose() and measures the camera against Centre(), then calls End(). The mode is set
// before Begin() throughout, so the first replay frame already belongs to the view under test.
class ReplayCameraTest : public ::testing::Test {
 protected:
  // The order matters: the 90 frames (1.5 s) run at normal speed so the live rig can settle, and
  // only then does time stop. Stopping it earlier would leave the rig's glide without game time. A
  // failed ASSERT here also keeps the test body from running with null pointers.
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    rt.RunFrames(90, cFrame);  // the rig binds and glides to its view
    Rovan::GameController* gc = Rovan::GameController::Instance().Live();
    ASSERT_NE(gc, nullptr);
    car = gc->PlayerCar1.Live();
    ASSERT_NE(car, nullptr);
    camera = engine::Camera::Main(rt);
    ASSERT_NE(camera, nullptr);
    replay = &rt.ActiveScene().CreateObject("Replay").AddComponent<Rovan::ReplayCamera>();
    rt.GetTime().SetScale(0.0f);  // the pause a replay starts from
  }
  /// Sets the car's pose, as a playback does, and runs one frame.
  void Pose(const Vector3& at, float yaw) {
    // The pose is set before the frame runs, so the camera's update in that frame already sees the
    // new place. The measurements taken after Pose() therefore belong to this pose, not to the one
    // before.
    car->GetTransform().SetPositionAndRotation(at, math::Euler(0.0f, yaw, 0.0f));
    rt.RunFrame(cFrame);
  }
  // The bounds' centre is in the car's own space, so it goes through the transform to reach the
  // world. Distances and aim are measured to this point, not to the car's origin.
  Vector3 Centre() const { return car->GetTransform().TransformPoint(car->Bounds().Center()); }
  /// Degrees between the camera's view axis and the direction to the car.
  float AimError() const {
    // Angle() compares directions only, so the result does not depend on how far away the car is:
    // 0 means the centre lies exactly on the view axis.
    const engine::Transform& t = camera->GetTransform();
    return math::Angle(t.Forward(), Centre() - t.Position());
  }

  // The runtime owns the scene; the three pointers below only borrow objects from it and must not
  // be deleted or used after it is gone.
  engine::Runtime rt;
  Rovan::CarController* car = nullptr;
  engine::Camera* camera = nullptr;
  Rovan::ReplayCamera* replay = nullptr;
};

TEST_F(ReplayCameraTest, ChaseFollowsBehindTheCarAndCatchesUpAfterAJump) {
  replay->SetMode(ReplayCameraMode::Chase);
  ASSERT_TRUE(replay->Begin());
  ASSERT_EQ(replay->Target(), &car->GetTransform());
  // North along the straight at 30 m/s (0.5 m a frame), then a rewind jump back south.
  for (int i = 0; i < 120; ++i) Pose(Vector3(0.0f, 0.0f, 0.5f * static_cast<float>(i)), 0.0f);
  // Car minus camera, so a positive z means the camera is south of a car heading north, and a
  // negative y means it is above. The drive ends at z = 59.5.
  const Vector3 behind = Centre() - camera->GetTransform().Position();
  EXPECT_GT(behind.z, 5.0f) << "behind the car, along its heading";
  EXPECT_LT(std::fabs(behind.x), 1.0f);
  EXPECT_GT(-behind.y, 1.0f) << "above it";
  EXPECT_LT(math::Magnitude(behind), 25.0f);
  EXPECT_LT(AimError(), 5.0f);
  // The jump is about 278 m, from z = 59.5 to (100, -200), and Pose() gives the camera a single
  // frame for it. Smooth following could not be within 25 m by then, so the camera has to be
  // placed anew. With yaw 90 the car faces +x, hence the check on x instead of z.
  Pose(Vector3(100.0f, 0.0f, -200.0f), 90.0f);
  const Vector3 after = Centre() - camera->GetTransform().Position();
  EXPECT_GT(after.x, 5.0f) << "placed behind the car at once, facing east";
  EXPECT_LT(math::Magnitude(after), 25.0f);
  replay->End();
}

TEST_F(ReplayCameraTest, TracksideStandsOnTheNearestPointCutsWithHysteresisAndZoomsWithDistance) {
  // This is a reference, so the size check after Begin() sees the list as it is by then, not a
  // copy from before.
  const std::vector<Vector3>& points = replay->TracksidePoints();
  replay->SetMode(ReplayCameraMode::Trackside);
  ASSERT_TRUE(replay->Begin());
  ASSERT_GT(points.size(), 50u) << "the test track's authored points";
  // Up the straight: the points stand at x = 12 every 75 m from z = -75.
  struct Case {
    float z;
    float pointZ;  // the point the camera stands on
  };
  // The rows run in order and each depends on the point chosen by the one before. At z = 39 the
  // car is 39 m along the road from the point at 0 and 36 m from the one at 75, too small a gain
  // to cut. At z = 45 it is 45 m against 30 m, and the camera cuts.
  const Case drive[] = {{0.0f, 0.0f}, {30.0f, 0.0f}, {39.0f, 0.0f},  // the next point 3 m nearer: the hysteresis holds
                        {45.0f, 75.0f}, {110.0f, 75.0f}, {140.0f, 150.0f}};
  for (const Case& c : drive) {
    Pose(Vector3(0.0f, 0.0f, c.z), 0.0f);
    const Vector3 at = camera->GetTransform().Position();
    EXPECT_NEAR(at.x, 12.0f, 1e-3f) << "car at z = " << c.z;
    EXPECT_NEAR(at.z, c.pointZ, 1e-3f) << "car at z = " << c.z;
    // This must stop the test on a negative index, because the cast to size_t below would turn -1
    // into a huge subscript.
    ASSERT_GE(replay->TracksideIndex(), 0);
    EXPECT_LT(math::Distance(at, points[static_cast<size_t>(replay->TracksideIndex())]), 1e-3f);
  }
  // A still car: the aim settles on it; farther off, the lens is narrower.
  Pose(Vector3(0.0f, 0.0f, 150.0f), 0.0f);
  for (int i = 0; i < 60; ++i) rt.RunFrame(cFrame);
  EXPECT_LT(AimError(), 1.0f);
  // The reference lens is taken with the car level with the point at z = 150, 12 m to its side.
  // The next pose, at x = -45, is 57 m from that point, and the lens must be more than 10 degrees
  // narrower there.
  const float nearFov = camera->FieldOfView();
  Pose(Vector3(-45.0f, 0.0f, 150.0f), 0.0f);  // over 40 m from every point
  for (int i = 0; i < 120; ++i) rt.RunFrame(cFrame);
  EXPECT_LT(AimError(), 1.0f);
  EXPECT_GT(math::Distance(camera->GetTransform().Position(), Centre()), 40.0f);
  EXPECT_LT(camera->FieldOfView(), nearFov - 10.0f) << "narrower from farther away";
  replay->End();
}

TEST_F(ReplayCameraTest, WithoutAuthoredPointsTheTracksideCameraStandsAheadOfTheCarAndMovesOnWithIt) {
  // The authored points go before Begin(), with a frame in between, so the replay starts in a
  // scene without them. The empty list checked below proves that the fallback placement is what
  // gets tested.
  rt.Destroy(rt.FindObjectByName("Replay Cameras"));
  rt.RunFrame(cFrame);
  replay->SetMode(ReplayCameraMode::Trackside);
  ASSERT_TRUE(replay->Begin());
  EXPECT_TRUE(replay->TracksidePoints().empty());
  Pose(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
  const Vector3 first = camera->GetTransform().Position();
  EXPECT_GT(first.z, 20.0f) << "ahead of the car";
  EXPECT_GT(first.x, 3.0f) << "beside its path";
  EXPECT_GT(first.y, 2.0f);
  // The car covers 149 m at 1 m a frame. The first stand is more than 20 m ahead, so a camera that
  // never moved on would fail the 50 m check below.
  for (int i = 0; i < 150; ++i) Pose(Vector3(0.0f, 0.0f, static_cast<float>(i)), 0.0f);
  const Vector3 later = camera->GetTransform().Position();
  EXPECT_GT(later.z, first.z + 50.0f) << "a new point ahead once the car left the first behind";
  EXPECT_LT(AimError(), 3.0f);
  replay->End();
}

TEST_F(ReplayCameraTest, OrbitStartsBehindTheCarTurnsAndZoomsInItsLimits) {
  // The car is turned east before Begin(), because the orbit takes its starting side from the
  // car's heading; behind then means towards -x.
  Pose(Vector3(0.0f, 0.0f, 0.0f), 90.0f);
  replay->SetMode(ReplayCameraMode::Orbit);
  ASSERT_TRUE(replay->Begin());
  rt.RunFrame(cFrame);
  const Vector3 offset = camera->GetTransform().Position() - Centre();
  EXPECT_LT(offset.x, -5.0f) << "behind a car facing east";
  EXPECT_NEAR(math::Magnitude(offset), replay->Orbit().distance, 1e-3f);
  EXPECT_LT(AimError(), 0.5f);
  Rovan::OrbitRig rig;
  // A fresh rig has pitch 15 and distance 9, as the NAN row shows by leaving both unchanged. Turn
  // adds and Zoom multiplies: 15 + 10 = 25 and 9 * 0.5 = 4.5. The next two rows hit the limits:
  // 215 becomes 80 and 0.09 becomes 3, then -285 becomes -5 and 900 becomes 60.
  const struct {
    float yaw, pitch, zoom;
    float wantPitch, wantDistance;
  } cases[] = {{30.0f, 10.0f, 0.5f, 25.0f, 4.5f}, {0.0f, 200.0f, 0.01f, 80.0f, 3.0f}, {0.0f, -300.0f, 100.0f, -5.0f, 60.0f},
               {NAN, NAN, NAN, 15.0f, 9.0f}};
  for (const auto& c : cases) {
    // Each row starts from a fresh rig, since turns and zooms would otherwise add up from row to
    // row.
    rig = Rovan::OrbitRig{};
    rig.Turn(c.yaw, c.pitch);
    rig.Zoom(c.zoom);
    EXPECT_FLOAT_EQ(rig.pitch, c.wantPitch);
    EXPECT_FLOAT_EQ(rig.distance, c.wantDistance);
    const Rovan::ReplayCameraPose pose = rig.Pose(Vector3(1.0f, 2.0f, 3.0f), 50.0f);
    EXPECT_NEAR(math::Distance(pose.position, Vector3(1.0f, 2.0f, 3.0f)), c.wantDistance, 1e-3f);
  }
  replay->End();
}

// The orbit reads the player's hands itself: a mouse drag off the UI, one
// finger and the right stick turn it; the wheel, a pinch and the triggers zoom.
TEST_F(ReplayCameraTest, OrbitTurnsWithDragsAndTheStickAndZoomsWithTheWheelAPinchAndTheTriggers) {
  replay->SetMode(ReplayCameraMode::Orbit);
  ASSERT_TRUE(replay->Begin());
  auto& input = engine::InputSystem::Of(rt);
  auto send = [&](engine::InputEvent e) { input.Inject(e); };
  auto mouse = [&](float x, float y) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::MouseMove);
    e.position = engine::Vector2(x, y);
    send(e);
  };
  auto button = [&](bool down) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::MouseButton);
    e.index = 0;
    e.down = down;
    send(e);
  };
  auto touch = [&](int finger, engine::TouchPhase phase, float x) {
    send(engine::InputEvent::TouchEvent(finger, phase, engine::Vector2(x, 360.0f)));
  };
  auto pad = [&](engine::GamepadAxis axis, float value) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::PadAxis);
    e.axis = axis;
    e.value.x = value;
    send(e);
  };
  // The pad is announced before any axis event, so the stick and trigger cases act on a connected
  // device.
  engine::InputEvent connect = engine::InputEvent::Of(engine::InputEventKind::PadConnection);
  connect.down = true;
  connect.name = "Test pad";
  send(connect);
  // The rates behind the numbers: 0.3 degrees a pixel (100 px gives 30), a factor of 0.9 a wheel
  // step (0.9 * 0.9 = 0.81), old over new finger gap for a pinch (80 / 160), 120 degrees a second
  // on the stick (0.5 s gives 60) and a factor of 3 for a second of trigger. Each action ends by
  // letting go, so nothing held leaks into the next row.
  const struct {
    const char* what;
    std::function<void()> act;
    float yaw;       // expected change, degrees
    float distance;  // expected factor
  } cases[] = {
      {"mouse drag 100 px right", [&] { mouse(640, 360); button(true); rt.RunFrame(cFrame); mouse(740, 360); rt.RunFrame(cFrame);
                                        button(false); rt.RunFrame(cFrame); }, 30.0f, 1.0f},
      {"wheel two steps away", [&] { engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::MouseScroll);
                                     e.delta = engine::Vector2(0.0f, 2.0f); send(e); rt.RunFrame(cFrame); }, 0.0f, 0.81f},
      {"one finger 60 px left", [&] { touch(0, engine::TouchPhase::Began, 640); rt.RunFrame(cFrame);
                                      touch(0, engine::TouchPhase::Moved, 580); rt.RunFrame(cFrame);
                                      touch(0, engine::TouchPhase::Ended, 580); rt.RunFrame(cFrame); }, -18.0f, 1.0f},
      {"pinch from 80 to 160 px apart", [&] { touch(0, engine::TouchPhase::Began, 600); touch(1, engine::TouchPhase::Began, 680);
                                              rt.RunFrame(cFrame); touch(0, engine::TouchPhase::Moved, 560);
                                              touch(1, engine::TouchPhase::Moved, 720); rt.RunFrame(cFrame);
                                              touch(0, engine::TouchPhase::Ended, 560); touch(1, engine::TouchPhase::Ended, 720);
                                              rt.RunFrame(cFrame); }, 0.0f, 0.5f},
      {"right stick full right for 30 frames", [&] { pad(engine::GamepadAxis::RightX, 1.0f); rt.RunFrames(30, cFrame);
                                                     pad(engine::GamepadAxis::RightX, 0.0f); rt.RunFrame(cFrame); }, 60.0f, 1.0f},
      {"left trigger for 60 frames", [&] { pad(engine::GamepadAxis::LeftTrigger, 1.0f); rt.RunFrames(60, cFrame);
                                           pad(engine::GamepadAxis::LeftTrigger, 0.0f); rt.RunFrame(cFrame); }, 0.0f, 3.0f},
  };
  for (const auto& c : cases) {
    // This has to be a copy: Orbit() is read again after the input, and a reference would follow
    // the rig and show no change. The orbit carries over between rows, so yaw is compared as a
    // difference that survives wrapping and distance as a ratio. From 9 m the zooms give about
    // 7.3, 3.6 and 10.9 m, inside the limits of 3 and 60, so no clamp spoils a ratio.
    const Rovan::OrbitRig before = replay->Orbit();
    c.act();
    const Rovan::OrbitRig& after = replay->Orbit();
    EXPECT_NEAR(math::DeltaAngle(before.yaw, after.yaw), c.yaw, 1.0f) << c.what;
    EXPECT_NEAR(after.distance / before.distance, c.distance, 0.03f) << c.what;
    EXPECT_LT(AimError(), 0.5f) << c.what;
  }
  replay->End();
}

// The live view after a replay is the one before it: the camera's local pose
// and lens, and the rig's state, whatever the replay did with them.
TEST_F(ReplayCameraTest, EndGivesTheLiveCameraBackExactly) {
  Rovan::CameraController* rig = rt.FindObjectOfType<Rovan::CameraController>();
  ASSERT_NE(rig, nullptr);
  // The rig and the test must mean the same camera, or the values saved below would say nothing
  // about the rig's view.
  ASSERT_EQ(rig->MainCamera(), camera);
  engine::Transform& ct = camera->GetTransform();
  const Vector3 local = ct.LocalPosition(), world = ct.Position();
  const engine::Quaternion localRotation = ct.LocalRotation();
  const float fov = camera->FieldOfView(), nearClip = camera->NearClipPlane();
  const Vector3 carAt = car->GetTransform().Position();
  const engine::Quaternion carRotation = car->GetTransform().Rotation();
  // The saved values are taken once, outside the loop, so each mode is compared with the view
  // before the first replay, and a small error left by one round would show in the next.
  for (int mode = 0; mode < Rovan::cReplayCameraModeCount; ++mode) {
    replay->SetMode(static_cast<ReplayCameraMode>(mode));
    ASSERT_TRUE(replay->Begin());
    EXPECT_FALSE(rig->Enabled()) << "the rig rests while the replay has the camera";
    for (int i = 0; i < 30; ++i) Pose(carAt + Vector3(0.0f, 0.0f, static_cast<float>(i)), 10.0f * static_cast<float>(i));
    // Shows that the replay really moved the camera; without it the checks after End() could pass
    // on a camera nobody touched.
    EXPECT_NE(ct.Position(), world);
    // The car goes back before End(), and no frame runs between End() and the checks. The
    // comparison is exact, so a frame of the live rig in between could already change the values.
    car->GetTransform().SetPositionAndRotation(carAt, carRotation);  // the playback puts the live car back
    replay->End();
    EXPECT_TRUE(rig->Enabled());
    EXPECT_EQ(ct.LocalPosition(), local) << Rovan::ReplayCameraModeName(static_cast<ReplayCameraMode>(mode));
    EXPECT_EQ(ct.LocalRotation(), localRotation);
    EXPECT_EQ(ct.Position(), world);
    EXPECT_EQ(camera->FieldOfView(), fov);
    EXPECT_EQ(camera->NearClipPlane(), nearClip);
  }
}

TEST(ReplayCameraModes, NamesParseBackAndNothingElseParses) {
  for (int i = 0; i < Rovan::cReplayCameraModeCount; ++i) {
    const auto mode = static_cast<ReplayCameraMode>(i);
    ReplayCameraMode parsed = ReplayCameraMode::Orbit;
    // The round trip ties the two functions together: a new mode needs a name that the parser also
    // knows.
    EXPECT_TRUE(Rovan::ParseReplayCameraMode(Rovan::ReplayCameraModeName(mode), parsed));
    EXPECT_EQ(parsed, mode);
  }
  ReplayCameraMode parsed = ReplayCameraMode::Chase;
  // Case does not matter, but the whole word does: the bad inputs below are an empty string, a cut
  // name, a name with a letter too many and the tail of a name.
  EXPECT_TRUE(Rovan::ParseReplayCameraMode("TRACKSIDE", parsed));
  EXPECT_EQ(parsed, ReplayCameraMode::Trackside);
  for (const char* bad : {"", "chas", "orbits", "side"}) EXPECT_FALSE(Rovan::ParseReplayCameraMode(bad, parsed)) << bad;
}

}  // namespace
}  // namespace rovan_test
