// The SDL backend headless: no devices, a virtual game controller, and SDL
// events pushed into the queue (keyboard, back button, mouse, finger, focus,
// quit) against a window of SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/sdl/SdlInputBackend.h"

namespace engine {
namespace {

// Drives the SDL backend through real SDL calls and checks what arrives in the input state. Events
// come from a virtual controller or are pushed into SDL's queue; one poll collects them as engine
// events, and a begin, apply, end cycle turns them into a frame of input. Two tests put the
// backend inside a runtime instead, so the system does the polling. Changes made through SDL show
// up only after the next poll.
std::vector<InputEvent> Poll(SdlInputBackend& backend) {
  std::vector<InputEvent> out;
  backend.Poll({}, out);
  return out;
}

// The order matters: BeginFrame opens the new frame, the events go in, and EndFrame advances the
// axes by 1/60 s. The result is left in the input passed in; the returned copy can be ignored.
Input Apply(const std::vector<InputEvent>& events, Input& input) {
  input.BeginFrame();
  for (const auto& e : events) input.Apply(e);
  input.EndFrame(1.0f / 60.0f);
  return input;
}

TEST(SdlInputBackend, RunsWithoutDevicesAndReportsNothing) {
  Runtime runtime;
  auto& system = static_cast<InputSystem&>(
      runtime.AdoptSystem(std::make_unique<InputSystem>(runtime, InputConfig::Defaults())));
  auto backend = std::make_unique<SdlInputBackend>();
  // Kept because ownership moves to the system on the next line; the pointer stays good while the
  // system holds the backend.
  SdlInputBackend* sdl = backend.get();
  system.AddBackend(std::move(backend));
  ASSERT_TRUE(sdl->IsAvailable());
  runtime.RunFrames(10);
  const Input& input = system.GetInput();
  EXPECT_EQ(sdl->ControllerCount(), 0);
  EXPECT_EQ(input.GamepadCount(), 0);
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_EQ(input.Acceleration(), Vector3(0, 0, 0));
  EXPECT_FALSE(input.AnyKey());
  EXPECT_EQ(input.GetAxis("Steer"), 0.0f);
  EXPECT_FALSE(input.QuitRequested());
}

TEST(SdlInputBackend, AVirtualControllerReportsButtonsAxesAndHotPlug) {
  SdlInputBackend backend;
  ASSERT_TRUE(backend.IsAvailable());
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Rovan test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  // The test needs a joystick handle of its own to set the virtual buttons and axes.
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();

  Input input;
  // The first poll discovers the controller and reports the connection, which assigns it slot 0.
  Apply(Poll(backend), input);
  ASSERT_EQ(backend.ControllerCount(), 1);
  ASSERT_TRUE(input.GamepadConnected(0));
  EXPECT_EQ(input.GamepadName(0), "Rovan test pad");

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Apply(Poll(backend), input);
  EXPECT_TRUE(input.GetGamepadButtonDown(0, GamepadButton::Y));
  // A pad button is also visible as a joystick key code and through the named button bound to it,
  // so one press is checked at all three levels.
  EXPECT_TRUE(input.GetKeyDown(KeyCode::JoystickButton3));
  EXPECT_TRUE(input.GetButtonDown("EnterExit"));
  EXPECT_NEAR(input.GetGamepadAxis(0, GamepadAxis::LeftX), 16384.0f / 32767.0f, 1e-6f);
  // SDL counts up as negative, the engine as positive. The raw value -32768 is one step beyond
  // -32767, yet the result has to be exactly 1.
  EXPECT_EQ(input.GetGamepadAxis(0, GamepadAxis::LeftY), 1.0f);
  // A dead zone of 0.19 is cut off and the rest stretched back to 0..1: 16384 / 32767 is about
  // 0.500, and (0.500 - 0.19) / 0.81 is about 0.383.
  EXPECT_NEAR(input.GetAxis("Steer"), (16384.0f / 32767.0f - 0.19f) / 0.81f, 1e-5f);
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(input.GetAxis("Acceleration"), 1.0f);
  EXPECT_EQ(input.GetAxis("DpadX"), -1.0f);

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_Y, 0);
  Apply(Poll(backend), input);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::JoystickButton3));

  // The test's handle is closed before the device is detached; the backend learns of the removal
  // in the poll that follows.
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  Apply(Poll(backend), input);
  EXPECT_EQ(backend.ControllerCount(), 0);
  EXPECT_FALSE(input.GamepadConnected(0));
  EXPECT_EQ(input.GetAxis("Acceleration"), 0.0f);
  // The d-pad button was never released, so this shows that a disconnect clears held buttons as
  // well as axes.
  EXPECT_FALSE(input.GetGamepadButton(0, GamepadButton::DpadLeft));
}

class SdlWindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    mWindow = SDL_CreateWindow("input test", 0, 0, 640, 480, 0);
    if (!mWindow) GTEST_SKIP() << "no window: " << SDL_GetError();
    mBackend = std::make_unique<SdlInputBackend>();
    Apply(Poll(*mBackend), mInput);  // picks up the window size
  }
  void TearDown() override {
    // The backend goes first, while the window and the video subsystem still exist. The checks
    // below cover a SetUp that skipped halfway, since TearDown runs then too.
    mBackend.reset();
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Takes the event by value, and SDL copies it into its queue, so a test can alter one event and
  // push it again. SDL returns 1 only when the event was really queued; 0 means a filter dropped
  // it.
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  Uint32 Id() const { return SDL_GetWindowID(mWindow); }

  SDL_Window* mWindow = nullptr;
  std::unique_ptr<SdlInputBackend> mBackend;
  Input mInput;
};

TEST_F(SdlWindowEvents, KeysMouseAndFingersArriveWithABottomLeftOrigin) {
  EXPECT_EQ(mInput.ScreenWidth(), 640);
  EXPECT_EQ(mInput.ScreenHeight(), 480);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = Id();
  key.key.keysym.sym = SDLK_AC_BACK;  // the Android back button
  Push(key);
  key.key.keysym.sym = SDLK_KP_8;
  Push(key);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = Id();
  motion.motion.x = 10;
  motion.motion.y = 0;  // top row
  motion.motion.xrel = 4;
  motion.motion.yrel = 3;  // downward on screen
  Push(motion);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = Id();
  button.button.button = SDL_BUTTON_RIGHT;
  Push(button);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 77;
  finger.tfinger.fingerId = 123456;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  Apply(Poll(*mBackend), mInput);

  EXPECT_TRUE(mInput.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(mInput.GetKey(KeyCode::Keypad8));
  // The y axis is flipped by pixel rows: the top row 0 of a 480 high window becomes 480 - 1 - 0 =
  // 479.
  EXPECT_EQ(mInput.MousePosition(), Vector2(10, 479));
  EXPECT_EQ(mInput.MouseDelta(), Vector2(4, -3));
  // Three pixels down give a delta of -3, and the axis scales it by 0.1 to -0.3.
  EXPECT_NEAR(mInput.GetAxis("Mouse Y"), -0.3f, 1e-6f);
  // SDL numbers the right button 3, while the engine uses index 1 for it.
  EXPECT_TRUE(mInput.GetMouseButtonDown(1));
  ASSERT_EQ(mInput.TouchCount(), 1);
  EXPECT_EQ(mInput.GetTouch(0).fingerId, 0);  // small ids, not SDL's
  EXPECT_EQ(mInput.GetTouch(0).phase, TouchPhase::Began);
  // Finger positions come as fractions of the window: 0.25 * 640 = 160 and (1 - 0.25) * 480 = 360.
  EXPECT_EQ(mInput.GetTouch(0).position, Vector2(160, 360));

  finger.type = SDL_FINGERMOTION;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  Push(finger);
  Apply(Poll(*mBackend), mInput);
  EXPECT_EQ(mInput.GetTouch(0).phase, TouchPhase::Moved);
  // The finger moves from (160, 360) to (320, 240); moving down the screen makes the y delta
  // negative.
  EXPECT_EQ(mInput.GetTouch(0).deltaPosition, Vector2(160, -120));
  finger.type = SDL_FINGERUP;
  Push(finger);
  Apply(Poll(*mBackend), mInput);
  // A lifted finger is still listed in the frame in which it ends, so the game can see the phase.
  EXPECT_EQ(mInput.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlWindowEvents, FocusAndQuitReachTheRuntime) {
  Runtime runtime;
  auto& system = static_cast<InputSystem&>(
      runtime.AdoptSystem(std::make_unique<InputSystem>(runtime, InputConfig::Defaults())));
  // The system takes the fixture's backend, leaving mBackend null. The runtime is local to the
  // test, so it and the backend are gone before TearDown destroys the window.
  system.AddBackend(std::move(mBackend));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = Id();
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  runtime.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(system.GetInput().HasFocus());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  runtime.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(system.GetInput().QuitRequested());
}

TEST(Accelerometer, DeviceReadingsBecomeLandscapeGAndTheFakeOneFeedsTheBackend) {
  const float g = cStandardGravity;
  struct Case {
    const char* pose;
    Vector3 device, expected;
  } cases[] = {
      {"lying face up", {0, 0, g}, {0, 0, -1}},
      {"landscape upright", {g, 0, 0}, {0, -1, 0}},
      {"tilted right (right edge down)", {0, 0.5f * g, 0.866f * g}, {0.5f, 0, -0.866f}},
      {"broken sensor", {NAN, 0, INFINITY}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The conversion divides by standard gravity, swaps axes and flips signs: x comes from device
    // y, y from minus device x, z from minus device z. Tilted right, device y = 0.5 g becomes x =
    // 0.5. A reading with NaN or infinity gives zero.
    const Vector3 v = LandscapeAccelerationFromDevice(c.device);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.pose;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.pose;
    EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.pose;
  }

  SdlInputBackend backend;
  auto fake = std::make_unique<FakeAccelerometer>();
  FakeAccelerometer* sensor = fake.get();
  backend.SetAccelerometer(std::move(fake));
  Input input;
  Apply(Poll(backend), input);
  EXPECT_EQ(input.Acceleration(), Vector3(0, 0, 0));
  // The fake sensor is set in landscape g already, so the value reaches the input without the
  // conversion above.
  sensor->Set({0.25f, 0, -0.97f});
  Apply(Poll(backend), input);
  EXPECT_EQ(input.Acceleration(), Vector3(0.25f, 0, -0.97f));
  EXPECT_TRUE(Poll(backend).empty());  // unchanged readings send nothing
}

}  // namespace
}  // namespace engine
