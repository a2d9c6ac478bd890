#pragma once
/*
 * Key codes, gamepad buttons and gamepad axes, with the names that input.json,
 * input timelines and recordings use for them.
 *
 * Key names follow SDL's key names ("W", "Left Shift", "Keypad 8", "=", "-",
 * "F2", "Escape"); lookups ignore case. The Android back button arrives as
 * Escape, and "AC Back" is accepted as another name for it. Every gamepad
 * button is also a key, JoystickButton0..19 ("Joystick Button 3"), held while
 * that button is held on any connected pad.
 *
 * Gamepad buttons and axes follow SDL's game-controller layout (A is the
 * bottom face button). Stick y axes are positive up; triggers run 0..1.
 */
#include <cstdint>
#include <string_view>

namespace engine {

enum class KeyCode : uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Return, Tab, Backspace, Space,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash, BackQuote,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Insert, Delete, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand,
  CapsLock, NumLock, ScrollLock, Pause, Print, Menu,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
  JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
  JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
  JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
  JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
  Count
};

inline constexpr int cKeyCount = static_cast<int>(KeyCode::Count);
inline constexpr int cJoystickButtonKeys = 20;

/// SDL game-controller button order.
enum class GamepadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
  Count
};
inline constexpr int cGamepadButtonCount = static_cast<int>(GamepadButton::Count);

/// SDL game-controller axis order. Sticks -1..1 (y positive up), triggers 0..1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int cGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

/// The key's name ("Left Shift"); "" for None and Count.
std::string_view KeyName(KeyCode key);
/// The key with this name, case-insensitively; None when unknown.
KeyCode KeyFromName(std::string_view name);
/// JoystickButtonN for button index n in 0..19, else None.
KeyCode JoystickButtonKey(int button);

std::string_view GamepadButtonName(GamepadButton button);
/// Case-insensitive; also accepts the button index as digits ("3"). Count when unknown.
GamepadButton GamepadButtonFromName(std::string_view name);
std::string_view GamepadAxisName(GamepadAxis axis);
GamepadAxis GamepadAxisFromName(std::string_view name);

}  // namespace engine
