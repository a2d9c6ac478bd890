// The driver input on a bound car through injected input: the named-axis
// reading (a table of axis overrides), frozen driving values while the mouse
// button is held, direction-pad edges firing once per departure from the
// centre, and the phone's touch-rotation rules with and without a finger on
// the interface.
#include "../vehicle/VehicleFixture.h"
#include "engine/app/Application.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiRegistration.h"
#include "game/player/CarControllerInput.h"
#include "game/player/GamePlayerTypes.h"
#include "game/vehicle/CarController.h"

namespace rovan_test {
namespace {

using engine::InputEvent;
using engine::InputEventKind;

class CarInputTest : public VehicleTest {
 protected:
  CarInputTest() {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGamePlayerTypes();
    Ground();
    auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
    if (!tmpl) throw std::runtime_error("no Hatchback template");
    car = engine::Instantiate(*tmpl)->GetComponent<Rovan::CarController>();
    input = &Object("Input").AddComponent<Rovan::CarControllerInput>();
    input->UseBindingsFromInputManager = true;
    input->Initialize(car);
    Step();
  }
  ~CarInputTest() override { engine::Application::SetMobilePlatform(false); }

  void Axis(const std::string& name, float v, bool release = false) {
    InputEvent e = InputEvent::Of(InputEventKind::AxisOverride);
    e.name = name;
    e.value.x = v;
    e.release = release;
    engine::InputSystem::Of(rt).Inject(e);
  }
  void Touch(int finger, engine::TouchPhase phase, engine::Vector2 pos) {
    engine::InputSystem::Of(rt).Inject(InputEvent::TouchEvent(finger, phase, pos));
  }

  Rovan::CarController* car = nullptr;
  Rovan::CarControllerInput* input = nullptr;
};

TEST_F(CarInputTest, NamedAxesSetTheDrivingValuesAndSteeringFollowsAtItsRate) {
  EXPECT_EQ(car->CarControl(), input);
  Axis("Steer", -0.7f);
  Axis("Acceleration", 0.6f);
  Axis("BrakeReverse", 0.3f);
  Axis("Pitch", -1.0f);
  Step();
  EXPECT_FLOAT_EQ(input->TargetHorizontal(), -0.7f);
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.6f);
  EXPECT_FLOAT_EQ(input->BrakeReverse(), 0.3f);
  EXPECT_FLOAT_EQ(input->Pitch(), -1.0f);
  // Steering follows its target at 10/s: 0.2 s of frames covers the full swing.
  Step(10);
  EXPECT_FLOAT_EQ(input->Horizontal(), -0.7f);
}

TEST_F(CarInputTest, HeldMouseButtonFreezesTheDrivingValues) {
  Axis("Acceleration", 0.8f);
  Step();
  InputEvent press = InputEvent::Of(InputEventKind::MouseButton);
  press.index = 0;
  press.down = true;
  engine::InputSystem::Of(rt).Inject(press);
  Axis("Acceleration", 0.1f);
  Step(3);
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.8f) << "the last reading stays while the button is held";
  press.down = false;
  engine::InputSystem::Of(rt).Inject(press);
  Step(2);
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.1f);
}

TEST_F(CarInputTest, DpadUpHeldConnectsTheTrailerOnceAndDownEdgesOnlyFromTheCentre) {
  // The up edge runs ConnectTrailer, which does nothing without trailers, so
  // the edge itself is counted over the frames.
  int ups = 0;
  Axis("DpadY", 1.0f);
  for (int i = 0; i < 20; ++i) {
    Step();
    ups += input->DpadUpDown();
  }
  EXPECT_EQ(ups, 1);
  Axis("DpadY", -1.0f);
  Step();
  EXPECT_FALSE(input->DpadDownDown()) << "a swing from +1 to -1 skips the centre";
  Axis("DpadY", 0.0f);
  Step();
  Axis("DpadY", -0.99f);
  Step();
  EXPECT_FALSE(input->DpadDownDown()) << "-0.99 truncates to 0";
  Axis("DpadY", -1.0f);
  Step();
  EXPECT_TRUE(input->DpadDownDown());
}

TEST_F(CarInputTest, APhoneFingerOnTheInterfaceDoesNotTurnTheCameraButAFreeOneDoes) {
  engine::Application::SetMobilePlatform(true);
  // A button-sized image at the bottom-left corner of an overlay canvas.
  engine::ui::EventSystem::Of(rt).SetScreenSize(1280, 720);
  engine::SceneObject& canvas = Object("Canvas");
  canvas.AddComponent<engine::ui::Canvas>();
  engine::SceneObject& button = Object("Button", &canvas);
  auto& rect = button.AddComponent<engine::ui::LayoutRect>();
  rect.SetAnchors(engine::Vector2(0, 0), engine::Vector2(0, 0));
  rect.SetPivot(engine::Vector2(0, 0));
  rect.SetSizeDelta(engine::Vector2(200, 200));
  rect.SetAnchoredPosition(engine::Vector2(0, 0));
  button.AddComponent<engine::ui::Image>();
  Step();

  Touch(0, engine::TouchPhase::Began, {50, 50});
  Step();
  EXPECT_FALSE(input->ManualCameraRotation()) << "the first finger landed on the button";
  Touch(1, engine::TouchPhase::Began, {900, 500});
  Step();
  EXPECT_TRUE(input->ManualCameraRotation()) << "the second finger on free screen turns the camera";
  EXPECT_EQ(input->RotateTouchId(), 1);
  Touch(1, engine::TouchPhase::Moved, {930, 510});
  Step();
  EXPECT_FLOAT_EQ(input->ViewDelta().x, 30.0f);
  EXPECT_FLOAT_EQ(input->ViewDelta().y, 10.0f);
  Touch(1, engine::TouchPhase::Ended, {930, 510});
  Step(2);
  EXPECT_FALSE(input->ManualCameraRotation()) << "the remaining finger is on the button";
  EXPECT_EQ(input->RotateTouchId(), -1);
}

}  // namespace
}  // namespace rovan_test
