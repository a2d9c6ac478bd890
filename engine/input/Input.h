#pragma once
/*
 * The input the game reads: keys, mouse, touches, gamepads, accelerometer and
 * the named axes and buttons of assets/input.json. One per runtime, owned by
 * its InputSystem, which rebuilds it once per frame before the fixed steps;
 * every value is constant for the whole frame and press edges ("Down"/"Up")
 * are true in every callback of that frame and false in the next.
 *
 * Components reach it with Input::Of(GetRuntime()). Screen positions are
 * pixels with the origin at the bottom-left, y up, for the mouse and touches
 * alike. Hot paths can resolve an axis name once with FindAxis() and read it
 * by id; reading an unknown name logs one error per name and returns 0/false.
 */
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputAxes.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Runtime;

class Input {
 public:
  explicit Input(const InputConfig& config = InputConfig::Defaults());

  /// The runtime's input; adds an InputSystem without devices when it has none.
  static Input& Of(Runtime& runtime);

  // --- Building a frame (InputSystem, tests) ---
  void BeginFrame();
  /// Device events go to the state, overrides to the named axes (false for an unknown name).
  bool Apply(const InputEvent& event);
  /// Computes the named axes from the frame's state; `deltaSeconds` is the real frame time.
  void EndFrame(float deltaSeconds);
  void SetConfig(const InputConfig& config) { mAxes.Configure(config); }
  const InputConfig& Config() const { return mAxes.Config(); }
  void SetMouseTouches(bool on) { mState.SetMouseTouches(on); }
  const InputState& State() const { return mState; }

  // --- Keys ---
  bool GetKey(KeyCode key) const { return mState.GetKey(key); }
  bool GetKeyDown(KeyCode key) const { return mState.GetKeyDown(key); }
  bool GetKeyUp(KeyCode key) const { return mState.GetKeyUp(key); }
  bool AnyKey() const { return mState.AnyKey(); }
  bool AnyKeyDown() const { return mState.AnyKeyDown(); }

  // --- Named axes and buttons ---
  /// Id of a configured name, or -1 (no error line).
  int FindAxis(std::string_view name) const { return mAxes.Config().Find(name); }
  /// Smoothed value (keys), dead-zoned value (pad axes) or this frame's delta x sensitivity (mouse).
  float GetAxis(std::string_view name) const { return mAxes.Value(Resolve(name)); }
  float GetAxis(int id) const { return mAxes.Value(id); }
  /// Like GetAxis, but keys read -1, 0 or 1 without smoothing.
  float GetAxisRaw(std::string_view name) const { return mAxes.Raw(Resolve(name)); }
  float GetAxisRaw(int id) const { return mAxes.Raw(id); }
  bool GetButton(std::string_view name) const { return mAxes.Held(Resolve(name)); }
  bool GetButton(int id) const { return mAxes.Held(id); }
  bool GetButtonDown(std::string_view name) const { return mAxes.Down(Resolve(name)); }
  bool GetButtonDown(int id) const { return mAxes.Down(id); }
  bool GetButtonUp(std::string_view name) const { return mAxes.Up(Resolve(name)); }
  bool GetButtonUp(int id) const { return mAxes.Up(id); }

  // --- Mouse: buttons 0 left, 1 right, 2 middle ---
  Vector2 MousePosition() const { return mState.MousePosition(); }
  Vector2 MouseDelta() const { return mState.MouseDelta(); }
  Vector2 MouseScrollDelta() const { return mState.MouseScroll(); }
  bool GetMouseButton(int button) const { return mState.GetMouseButton(button); }
  bool GetMouseButtonDown(int button) const { return mState.GetMouseButtonDown(button); }
  bool GetMouseButtonUp(int button) const { return mState.GetMouseButtonUp(button); }

  // --- Touches, in landing order ---
  int TouchCount() const { return mState.TouchCount(); }
  /// Index 0..TouchCount()-1; other indices log an error and return the empty record.
  Touch GetTouch(int index) const;

  // --- Gamepads: slots 0..7, a pad keeps its slot while connected ---
  int GamepadCount() const { return mState.GamepadCount(); }
  bool GamepadConnected(int pad) const { return mState.Pad(pad).connected; }
  const std::string& GamepadName(int pad) const { return mState.Pad(pad).name; }
  bool GetGamepadButton(int pad, GamepadButton b) const;
  bool GetGamepadButtonDown(int pad, GamepadButton b) const;
  bool GetGamepadButtonUp(int pad, GamepadButton b) const;
  /// Sticks -1..1 (y positive up), triggers 0..1; 0 for an absent pad.
  float GetGamepadAxis(int pad, GamepadAxis a) const;

  // --- Device and window ---
  /// In g (1 = 9.81 m/s^2): x along the landscape screen, positive when tilted to
  /// the right; y up the screen; z out of the screen toward the player, so a
  /// phone lying face up reads (0, 0, -1). (0, 0, 0) without an accelerometer.
  Vector3 Acceleration() const { return mState.Acceleration(); }
  bool HasFocus() const { return mState.Focused(); }
  int ScreenWidth() const { return mState.ScreenWidth(); }
  int ScreenHeight() const { return mState.ScreenHeight(); }
  bool QuitRequested() const { return mState.QuitRequested(); }

 private:
  int Resolve(std::string_view name) const;

  InputState mState;
  InputAxes mAxes;
  mutable std::vector<std::string> mReportedNames;
};

}  // namespace engine
