// On foot on the test track, played through the real input layer from
// tests/scenarios/data/walk-drive.json at 60 frames a second: the player gets
// out of the hatchback on the start line (F), turns to the sports car beside
// it, walks up to it, looks at its door and gets in (F), drives it about
// 100 m up the straight and stops, gets out and walks away.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTimeline.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/components/Animator.h"
#include "game/player/GameController.h"
#include "game/player/PlayerController.h"
#include "game/player/SimpleCharacterController.h"
#include "game/vehicle/CarController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float cFrame = 1.0f / 60.0f;

class TestTrackWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    engine::InputTimeline timeline;
    ASSERT_TRUE(engine::InputTimeline::LoadFile(ROVAN_WALK_DRIVE, nullptr, timeline));
    engine::InputSystem::Of(rt).AddBackend(std::make_unique<engine::ScriptedInputBackend>(std::move(timeline)));
  }
  /// Runs to game time t (s).
  void RunTo(float t) {
    while (rt.GetTime().TimeF() + 0.5f * cFrame < t) rt.RunFrames(1, cFrame);
  }
  Rovan::CarController* Find(const char* name) {
    engine::SceneObject* o = rt.FindObjectByName(name);
    return o ? o->GetComponent<Rovan::CarController>() : nullptr;
  }
  engine::LogCapture log{false};
  engine::Runtime rt;
};

TEST_F(TestTrackWalk, ThePlayerWalksToTheSportsCarDrivesIt100MetresLeavesItAndWalksAway) {
  Rovan::CarController* hatchback = Find("Car");
  Rovan::CarController* sports = Find("SportsCar");
  ASSERT_NE(hatchback, nullptr);
  ASSERT_NE(sports, nullptr);
  engine::SceneObject* characterObject = rt.FindObjectByName("Character");
  ASSERT_NE(characterObject, nullptr);
  auto* character = characterObject->GetComponent<Rovan::SimpleCharacterController>();
  ASSERT_NE(character, nullptr);

  RunTo(0.5f);
  // The scene starts in the hatchback; the character waits hidden.
  EXPECT_TRUE(hatchback->IsPlayerVehicle());
  EXPECT_FALSE(characterObject->ActiveSelf());
  auto* rig = dynamic_cast<Rovan::PlayerController*>(Rovan::GameController::Instance()->Player1.Live());
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(character->PlayerControllerForCar.Live(), rig);
  EXPECT_TRUE(rig->CanExitFromCar());

  // F: out on the driver's (left) side, facing the car's heading, and the
  // camera glides back to the head.
  RunTo(1.2f);
  EXPECT_TRUE(characterObject->ActiveInHierarchy());
  EXPECT_FALSE(hatchback->IsPlayerVehicle());
  EXPECT_FALSE(rig->IsInitialized());
  const Vector3 out = character->GetTransform().Position();
  EXPECT_LT(out.x, -1.0f) << "not on the driver's side";
  EXPECT_GT(out.x, -1.4f);
  EXPECT_NEAR(out.z, 0.0f, 0.2f);
  EXPECT_EQ(character->Camera->GetTransform().Parent(), character->CameraParent.Live());
  EXPECT_TRUE(character->CameraReturning());

  // Turned left towards the sports car and walked up to it, looking down at its door.
  RunTo(4.4f);
  EXPECT_FALSE(character->CameraReturning()) << "the camera never reached the head";
  EXPECT_LT(math::Distance(character->Camera->GetTransform().Position(), character->CameraParent->Position()), 1e-3f);
  const Vector3 at = character->GetTransform().Position();
  EXPECT_LT(at.x, out.x - 0.5f) << "did not walk towards the sports car";
  EXPECT_GT(at.x, -4.2f) << "walked into the sports car";
  EXPECT_NEAR(character->GetTransform().Forward().x, -1.0f, 0.02f);
  EXPECT_NEAR(character->CameraVerticlaAngle(), 24.0f, 0.5f);
  EXPECT_NEAR(at.y, 0.9f, 0.05f) << "the capsule does not stand on the ground";

  // F while looking at it: in the sports car, which the player then drives.
  RunTo(4.7f);
  EXPECT_FALSE(characterObject->ActiveSelf());
  EXPECT_TRUE(sports->IsPlayerVehicle());
  EXPECT_TRUE(rig->IsInitialized());
  const Vector3 parked = sports->GetTransform().Position();
  RunTo(17.9f);
  const float driven = math::Distance(sports->GetTransform().Position(), parked);
  EXPECT_GT(driven, 100.0f);
  EXPECT_LT(driven, 130.0f);
  EXPECT_LT(sports->CurrentSpeed(), 1.5f) << "not stopped";

  // F again: beside its driver's door; then a walk away from it.
  RunTo(18.2f);
  EXPECT_TRUE(characterObject->ActiveInHierarchy());
  EXPECT_FALSE(sports->IsPlayerVehicle());
  const Vector3 left = character->GetTransform().Position();
  const engine::Transform& st = sports->GetTransform();
  const Vector3 local = st.InverseTransformPoint(left);
  EXPECT_NEAR(local.x, -(0.5f * sports->Bounds().Size().x + 0.3f), 0.05f);
  EXPECT_NEAR(local.z, 0.0f, 0.05f);
  auto* animator = character->ModelAnimator.Live();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->IsInState("Idle"));
  RunTo(23.5f);
  EXPECT_TRUE(animator->IsInState("Walk")) << "the figure does not walk while the player walks";
  RunTo(25.0f);
  EXPECT_GT(math::Distance(character->GetTransform().Position(), st.Position()), 8.0f);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace rovan_test
