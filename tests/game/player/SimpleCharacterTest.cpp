// The on-foot character from its template beside the game's hatchback on flat
// ground, through the real frame loop and input layer: getting in by looking
// at the door and pressing F (in reach at 1.5 m, not at 2.5 m), getting out on
// the driver's side with the camera gliding back to the head, the on-screen
// stick's scale, and the look pitch's stops.
#include <gtest/gtest.h>

#include <cmath>

#include "../vehicle/VehicleFixture.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/player/CharacterInput.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/PlayerController.h"
#include "game/player/SimpleCharacterController.h"
#include "game/ui/MobileStickUI.h"
#include "game/vehicle/CarController.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float cEyeAboveFeet = 1.62f;
constexpr float cFrame = 1.0f / 60.0f;

class CharacterTest : public VehicleTest {
 protected:
  CharacterTest() {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGamePlayerTypes();
    Rovan::RegisterGameCameraTypes();
    Ground();
    auto& cam = Object("Main Camera");
    cam.SetTag(engine::Camera::cMainCameraTag);
    cam.AddComponent<engine::Camera>();
    car = Instance("generated/templates/Hatchback.json")->GetComponent<Rovan::CarController>();
  }
  engine::SceneObject* Instance(const char* path) {
    auto* tmpl = rt.Assets().Load<engine::Template>(path);
    if (!tmpl) throw std::runtime_error(std::string(path) + " is missing: contentgen did not run");
    return engine::Instantiate(*tmpl);
  }
  /// The character standing with its eye `d` m (horizontally) from the car's
  /// left side, facing it, looking down at the door 0.8 m above the ground.
  Rovan::SimpleCharacterController& StandAtDoor(float d) {
    if (!character) character = Instance("generated/templates/Character.json")->GetComponent<Rovan::SimpleCharacterController>();
    const float side = -0.5f * car->Bounds().Size().x + car->Bounds().Center().x;
    const float eyeForward = character->CameraParent->LocalPosition().z;
    character->GetTransform().SetPositionAndRotation(Vector3(side - d - eyeForward, 0.9f, 0.2f), math::AngleAxis(90.0f, Vector3(0, 1, 0)));
    Frames(5);
    Look(0.0f, character->CameraVerticlaAngle() - std::atan2(cEyeAboveFeet - 0.8f, d) * 57.29578f);
    return *character;
  }
  /// One frame of look input (degrees: yaw right, pitch up).
  void Look(float yaw, float pitch) {
    auto& input = engine::InputSystem::Of(rt);
    input.Inject(Override("Mouse X", yaw));
    input.Inject(Override("Mouse Y", pitch));
    Frames(1);
    input.Inject(Release("Mouse X"));
    input.Inject(Release("Mouse Y"));
    Frames(1);
  }
  static engine::InputEvent Override(const char* axis, float v) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::AxisOverride);
    e.name = axis;
    e.value.x = v;
    return e;
  }
  static engine::InputEvent Release(const char* axis) {
    engine::InputEvent e = Override(axis, 0.0f);
    e.release = true;
    return e;
  }
  void Key(engine::KeyCode k) {
    auto& input = engine::InputSystem::Of(rt);
    input.Inject(engine::InputEvent::KeyEvent(k, true));
    Frames(1);
    input.Inject(engine::InputEvent::KeyEvent(k, false));
    Frames(1);
  }
  void Frames(int n) { rt.RunFrames(n, cFrame); }
  Rovan::PlayerController* Rig() const { return character->PlayerControllerForCar.Live(); }

  Rovan::CarController* car = nullptr;
  Rovan::SimpleCharacterController* character = nullptr;
};

TEST_F(CharacterTest, FGetsIntoTheCarLookedAtFromOneAndAHalfMetresButNotFromTwoAndAHalf) {
  StandAtDoor(2.5f);
  Key(engine::KeyCode::F);
  EXPECT_TRUE(character->Owner().ActiveSelf()) << "got in from 2.5 m";
  EXPECT_FALSE(car->IsPlayerVehicle());

  StandAtDoor(1.5f);
  Key(engine::KeyCode::F);
  EXPECT_FALSE(character->Owner().ActiveSelf()) << "did not get in from 1.5 m";
  ASSERT_NE(Rig(), nullptr);
  EXPECT_TRUE(car->IsPlayerVehicle());
  EXPECT_EQ(Rig()->Vehicle(), car);
  EXPECT_TRUE(Rig()->CanExitFromCar());
  EXPECT_NE(car->CarControl(), nullptr) << "the rig's input does not drive the car";

  // Looking at nothing, or at something that is not a car, does nothing.
  Rig()->ExitFromCar();
  Frames(200);
  Look(0.0f, 90.0f);  // up at the sky
  Key(engine::KeyCode::F);
  EXPECT_TRUE(character->Owner().ActiveSelf());
}

TEST_F(CharacterTest, LeavingPutsTheCharacterBesideTheDriversDoorAndGlidesTheCameraBackToTheHead) {
  // The hatchback's steering wheel is on the left (negative x); moved to the
  // right, the driver's door is the right one.
  struct Case {
    const char* name;
    bool wheelOnTheRight;
    float sign;
  };
  const Case cases[] = {{"wheel on the left", false, -1.0f}, {"wheel on the right", true, 1.0f}};
  for (const Case& c : cases) {
    engine::Transform* wheel = car->SteerWheel.Live();
    ASSERT_NE(wheel, nullptr);
    Vector3 w = wheel->LocalPosition();
    w.x = (c.wheelOnTheRight ? 1.0f : -1.0f) * std::fabs(w.x);
    wheel->SetLocalPosition(w);
    StandAtDoor(1.2f);
    Key(engine::KeyCode::F);
    ASSERT_FALSE(character->Owner().ActiveSelf()) << c.name;
    // Parked at an angle and 3 m on: the heading is flattened, the height is the car's.
    car->GetTransform().SetPositionAndRotation(Vector3(3.0f, 0.0f, 4.0f), math::Euler(0.0f, 30.0f, 0.0f));
    Frames(30);
    const engine::Transform& ct = car->GetTransform();
    Rig()->ExitFromCar();
    const float side = 0.5f * car->Bounds().Size().x + character->CharacterController()->Radius();
    const Vector3 expected = ct.Position() + ct.Right() * (c.sign * side) + Vector3(0.0f, 0.9f, 0.0f);
    EXPECT_LT(math::Distance(character->GetTransform().Position(), expected), 1e-4f) << c.name;
    Vector3 heading = ct.Forward();
    heading.y = 0.0f;
    EXPECT_GT(glm::dot(character->GetTransform().Forward(), math::Normalized(heading)), 0.9999f) << c.name;
    EXPECT_TRUE(character->Owner().ActiveSelf());

    // Leaving again without having got in returns nothing: the character stays.
    const Vector3 before = character->GetTransform().Position();
    Rig()->ExitFromCar();
    EXPECT_EQ(character->GetTransform().Position(), before);

    // The camera is under the head at once and reaches it within 3 s.
    engine::Camera* camera = character->Camera.Live();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetTransform().Parent(), character->CameraParent.Live());
    EXPECT_TRUE(character->CameraReturning());
    Frames(180);
    EXPECT_FALSE(character->CameraReturning()) << c.name;
    EXPECT_EQ(camera->GetTransform().LocalPosition(), Vector3(0.0f));
    car->GetTransform().SetPositionAndRotation(Vector3(0.0f), math::Identity());
    Frames(30);
  }
}

TEST_F(CharacterTest, TheStickReadsSeventyFourHundredthsAtFullDeflectionAndTurnsTheCharacterByThatTimesTen) {
  StandAtDoor(3.0f);
  character->Input->PfrentForUI->SetActive(true);  // as on a phone
  Rovan::UI::MobileStickUI* view = character->Input->ViewStick.Live();
  ASSERT_NE(view, nullptr);
  engine::ui::PointerEvent e;
  struct Case {
    engine::Vector2 drag;
    engine::Vector2 value;
  };
  // Within the dead zone nothing; beyond the radius the knob stops at 200
  // units and each axis reads (offset - 30) / 230.
  const float d = 200.0f / std::sqrt(2.0f);
  const Case cases[] = {{{25.0f, -30.0f}, {0.0f, 0.0f}},
                        {{300.0f, 0.0f}, {170.0f / 230.0f, 0.0f}},
                        {{0.0f, -500.0f}, {0.0f, -170.0f / 230.0f}},
                        {{400.0f, 400.0f}, {(d - 30.0f) / 230.0f, (d - 30.0f) / 230.0f}}};
  for (const Case& c : cases) {
    view->OnBeginDrag(e);
    e.delta = c.drag;
    view->OnDrag(e);
    EXPECT_TRUE(view->IsPressed());
    EXPECT_NEAR(view->InputValue().x, c.value.x, 1e-5f);
    EXPECT_NEAR(view->InputValue().y, c.value.y, 1e-5f);
    view->OnEndDrag(e);
    EXPECT_FALSE(view->IsPressed());
    EXPECT_EQ(view->InputValue(), engine::Vector2(0.0f));
    EXPECT_EQ(view->StickPos(), engine::Vector2(0.0f));
  }

  // Held full right: 0.74 x 10 = 7.4 degrees of turn every frame.
  view->OnBeginDrag(e);
  e.delta = engine::Vector2(300.0f, 0.0f);
  view->OnDrag(e);
  Frames(1);
  float yaw = character->GetTransform().EulerAngles().y;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    const float now = character->GetTransform().EulerAngles().y;
    EXPECT_NEAR(math::DeltaAngle(yaw, now), 7.3913f, 1e-3f);
    yaw = now;
  }
  // Disabled while held: released and reading zero, the knob left where it was.
  view->SetEnabled(false);
  EXPECT_FALSE(view->IsPressed());
  EXPECT_EQ(view->InputValue(), engine::Vector2(0.0f));
  EXPECT_EQ(view->StickPos(), engine::Vector2(200.0f, 0.0f));
}

TEST_F(CharacterTest, LookPitchStopsAtFortyFiveDegreesEachWay) {
  StandAtDoor(3.0f);
  const Vector3 right(1.0f, 0.0f, 0.0f);
  struct Case {
    float pitchInput;  ///< degrees per frame, positive up
    float angle;       ///< expected CameraVerticlaAngle, positive down
  };
  const Case cases[] = {{-100.0f, 45.0f}, {-10.0f, 45.0f}, {30.0f, 15.0f}, {100.0f, -45.0f}, {20.0f, -45.0f}};
  for (const Case& c : cases) {
    Look(0.0f, c.pitchInput);
    EXPECT_NEAR(character->CameraVerticlaAngle(), c.angle, 1e-4f) << c.pitchInput;
    EXPECT_GT(math::Dot(character->Camera->GetTransform().LocalRotation(), math::AngleAxis(c.angle, right)), 0.99999f);
  }
}

}  // namespace
}  // namespace rovan_test
