// Raw device state across frames: key and button edges, touch phases and
// ordering, the mouse as a touch, gamepad buttons as keys, focus delivery.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

struct Edges {
  bool held, down, up;
};

TEST(InputState, KeyEdgesLastOneFrameAndAPressInsideOneFrameIsNotLost) {
  // Events per frame for key W, and what the frame must read.
  struct Frame {
    std::vector<bool> events;
    Edges w;
  } frames[] = {
      {{true}, {true, true, false}},           // press
      {{}, {true, false, false}},              // hold
      {{true}, {true, false, false}},          // a repeated press while held is no new press
      {{false}, {false, false, true}},         // release
      {{}, {false, false, false}},
      {{true, false}, {true, true, false}},    // press and release within one frame...
      {{}, {false, false, true}},              // ...releases in the next
      {{true, false, true}, {true, true, false}},  // press, release, press: still held
      {{}, {true, false, false}},
  };
  Input input;
  int n = 0;
  for (const Frame& f : frames) {
    ++n;
    input.BeginFrame();
    for (bool down : f.events) input.Apply(InputEvent::KeyEvent(KeyCode::W, down));
    input.EndFrame(1.0f / 60.0f);
    EXPECT_EQ(input.GetKey(KeyCode::W), f.w.held) << "frame " << n;
    EXPECT_EQ(input.GetKeyDown(KeyCode::W), f.w.down) << "frame " << n;
    EXPECT_EQ(input.GetKeyUp(KeyCode::W), f.w.up) << "frame " << n;
    EXPECT_FALSE(input.GetKey(KeyCode::S));
  }
}

TEST(InputState, TouchesKeepLandingOrderAndGoThroughTheirPhases) {
  Input input;
  auto frame = [&](std::vector<InputEvent> events) {
    input.BeginFrame();
    for (const auto& e : events) input.Apply(e);
    input.EndFrame(1.0f / 60.0f);
  };
  using P = TouchPhase;
  frame({InputEvent::TouchEvent(7, P::Began, {100, 200})});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  EXPECT_EQ(input.GetTouch(0).phase, P::Began);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(0, 0));

  frame({InputEvent::TouchEvent(2, P::Began, {300, 40})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, P::Stationary);
  EXPECT_EQ(input.GetTouch(1).fingerId, 2);

  // Two moves in one frame add up; the delta is the whole frame's movement.
  frame({InputEvent::TouchEvent(7, P::Moved, {104, 203}), InputEvent::TouchEvent(7, P::Moved, {110, 190})});
  EXPECT_EQ(input.GetTouch(0).phase, P::Moved);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(110, 190));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(10, -10));
  EXPECT_EQ(input.GetTouch(1).phase, P::Stationary);

  // The lifted finger is still listed, Ended, in its lifting frame, then gone;
  // the other keeps its place at the front.
  frame({InputEvent::TouchEvent(7, P::Ended, {110, 190})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, P::Ended);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(0, 0));
  frame({});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);

  // A tap inside one frame: Began in it, Ended in the next, gone after.
  frame({InputEvent::TouchEvent(4, P::Began, {5, 6}), InputEvent::TouchEvent(4, P::Canceled, {5, 6})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, P::Began);
  frame({});
  EXPECT_EQ(input.GetTouch(1).phase, P::Canceled);
  frame({});
  EXPECT_EQ(input.TouchCount(), 1);

  // Reading past the end is an error with the empty record, never a crash;
  // moves and lifts for fingers that are not down change nothing.
  LogCapture log;
  const Touch none = input.GetTouch(5);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_EQ(input.GetTouch(-1).fingerId, -1);
  EXPECT_EQ(log.Count(LogLevel::Error, "touch index"), 2);
  frame({InputEvent::TouchEvent(9, P::Moved, {1, 1}), InputEvent::TouchEvent(9, P::Ended, {1, 1})});
  EXPECT_EQ(input.TouchCount(), 1);
}

TEST(InputState, OnlyMobileModeTurnsTheLeftMouseButtonIntoATouch) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    Input input;
    input.SetMouseTouches(mobile);
    InputEvent move = InputEvent::Of(InputEventKind::MouseMove);
    InputEvent button = InputEvent::Of(InputEventKind::MouseButton);
    auto frame = [&](std::vector<InputEvent> events) {
      input.BeginFrame();
      for (const auto& e : events) input.Apply(e);
      input.EndFrame(1.0f / 60.0f);
    };
    move.position = {50, 60};
    button.down = true;
    frame({move, button});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    ASSERT_EQ(input.TouchCount(), mobile ? 1 : 0);
    if (!mobile) continue;
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vector2(50, 60));
    move.position = {58, 54};
    frame({move});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(8, -6));
    EXPECT_EQ(input.MouseDelta(), Vector2(8, -6));
    button.down = false;
    frame({button});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    frame({});
    EXPECT_EQ(input.TouchCount(), 0);
  }
}

TEST(InputState, PadButtonsAreJoystickKeysAndADisconnectReleasesThem) {
  Input input;
  auto frame = [&](std::vector<InputEvent> events) {
    input.BeginFrame();
    for (const auto& e : events) input.Apply(e);
    input.EndFrame(1.0f / 60.0f);
  };
  InputEvent connect = InputEvent::Of(InputEventKind::PadConnection);
  connect.index = 2;
  connect.down = true;
  connect.name = "Virtual pad";
  InputEvent y = InputEvent::Of(InputEventKind::PadButton);
  y.index = 2;
  y.button = GamepadButton::Y;  // index 3
  y.down = true;
  InputEvent axis = InputEvent::Of(InputEventKind::PadAxis);
  axis.index = 2;
  axis.axis = GamepadAxis::RightTrigger;
  axis.value.x = NAN;
  frame({connect, y, axis});
  EXPECT_EQ(input.GamepadCount(), 1);
  EXPECT_EQ(input.GamepadName(2), "Virtual pad");
  EXPECT_TRUE(input.GetGamepadButtonDown(2, GamepadButton::Y));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::JoystickButton3));
  EXPECT_EQ(input.GetGamepadAxis(2, GamepadAxis::RightTrigger), 0.0f);  // NaN reads 0
  axis.value.x = -0.5f;
  frame({axis});
  EXPECT_EQ(input.GetGamepadAxis(2, GamepadAxis::RightTrigger), 0.0f);  // triggers are 0..1
  EXPECT_TRUE(input.GetKey(KeyCode::JoystickButton3));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::JoystickButton3));

  connect.down = false;
  frame({connect});
  EXPECT_EQ(input.GamepadCount(), 0);
  EXPECT_FALSE(input.GetKey(KeyCode::JoystickButton3));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::JoystickButton3));
  // Events for an absent pad or slot are ignored.
  y.index = 9;
  frame({y});
  EXPECT_FALSE(input.GetKey(KeyCode::JoystickButton3));
}

class FocusProbe : public Behaviour {
 public:
  void OnApplicationFocus(bool focused) override { calls.push_back(focused); }
  std::vector<bool> calls;
};

TEST(InputSystem, FocusChangesReachBehavioursOnceEachInTheInputStep) {
  TypeRegistry::Register<FocusProbe>("InputTestFocusProbe");
  Runtime runtime;
  auto& input = static_cast<InputSystem&>(runtime.AdoptSystem(std::make_unique<InputSystem>(runtime, InputConfig::Defaults())));
  EXPECT_EQ(&InputSystem::Of(runtime), &input);
  EXPECT_EQ(&Input::Of(runtime), &input.GetInput());
  auto& probe = runtime.ActiveScene().CreateObject("probe").AddComponent<FocusProbe>();
  runtime.RunFrame(1.0f / 60.0f);

  InputEvent focus = InputEvent::Of(InputEventKind::Focus);
  focus.down = false;
  input.Inject(focus);
  input.Inject(focus);  // no change, no call
  runtime.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(probe.calls, std::vector<bool>{false});
  EXPECT_FALSE(Input::Of(runtime).HasFocus());
  focus.down = true;
  input.Inject(focus);
  runtime.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(probe.calls, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace engine
