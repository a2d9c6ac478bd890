/*
 * Translates keys, gamepad buttons and gamepad axes to and from the text used in configuration and
 * timelines. Keys share one table of code and name pairs: name lookups scan it, while code lookups
 * use an array built from it on first use. Pad names sit in plain arrays whose position is the
 * enum value, so their order must follow the enums in the header. Text matching ignores ASCII
 * case, and failed lookups give an empty name, None or Count instead of an error.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace engine {

namespace {

// Carries its own code, so the order of rows in the key table is free, unlike the pad name arrays
// below.
struct KeyNameEntry {
  KeyCode key;
  std::string_view name;
};

// Names as SDL_GetKeyName spells them, so timelines can use SDL key names.
constexpr KeyNameEntry cKeyNames[] = {
    {KeyCode::A, "A"}, {KeyCode::B, "B"}, {KeyCode::C, "C"}, {KeyCode::D, "D"}, {KeyCode::E, "E"},
    {KeyCode::F, "F"}, {KeyCode::G, "G"}, {KeyCode::H, "H"}, {KeyCode::I, "I"}, {KeyCode::J, "J"},
    {KeyCode::K, "K"}, {KeyCode::L, "L"}, {KeyCode::M, "M"}, {KeyCode::N, "N"}, {KeyCode::O, "O"},
    {KeyCode::P, "P"}, {KeyCode::Q, "Q"}, {KeyCode::R, "R"}, {KeyCode::S, "S"}, {KeyCode::T, "T"},
    {KeyCode::U, "U"}, {KeyCode::V, "V"}, {KeyCode::W, "W"}, {KeyCode::X, "X"}, {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::Alpha0, "0"}, {KeyCode::Alpha1, "1"}, {KeyCode::Alpha2, "2"}, {KeyCode::Alpha3, "3"},
    {KeyCode::Alpha4, "4"}, {KeyCode::Alpha5, "5"}, {KeyCode::Alpha6, "6"}, {KeyCode::Alpha7, "7"},
    {KeyCode::Alpha8, "8"}, {KeyCode::Alpha9, "9"},
    {KeyCode::F1, "F1"}, {KeyCode::F2, "F2"}, {KeyCode::F3, "F3"}, {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"}, {KeyCode::F6, "F6"}, {KeyCode::F7, "F7"}, {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"}, {KeyCode::F10, "F10"}, {KeyCode::F11, "F11"}, {KeyCode::F12, "F12"},
    {KeyCode::Escape, "Escape"}, {KeyCode::Return, "Return"}, {KeyCode::Tab, "Tab"},
    {KeyCode::Backspace, "Backspace"}, {KeyCode::Space, "Space"},
    {KeyCode::Minus, "-"}, {KeyCode::Equals, "="}, {KeyCode::LeftBracket, "["}, {KeyCode::RightBracket, "]"},
    {KeyCode::Backslash, "\\"}, {KeyCode::Semicolon, ";"}, {KeyCode::Quote, "'"}, {KeyCode::Comma, ","},
    {KeyCode::Period, "."}, {KeyCode::Slash, "/"}, {KeyCode::BackQuote, "`"},
    {KeyCode::UpArrow, "Up"}, {KeyCode::DownArrow, "Down"}, {KeyCode::LeftArrow, "Left"},
    {KeyCode::RightArrow, "Right"},
    {KeyCode::Insert, "Insert"}, {KeyCode::Delete, "Delete"}, {KeyCode::Home, "Home"}, {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
    {KeyCode::LeftShift, "Left Shift"}, {KeyCode::RightShift, "Right Shift"},
    {KeyCode::LeftControl, "Left Ctrl"}, {KeyCode::RightControl, "Right Ctrl"},
    {KeyCode::LeftAlt, "Left Alt"}, {KeyCode::RightAlt, "Right Alt"},
    {KeyCode::LeftCommand, "Left GUI"}, {KeyCode::RightCommand, "Right GUI"},
    {KeyCode::CapsLock, "CapsLock"}, {KeyCode::NumLock, "Numlock"}, {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::Pause, "Pause"}, {KeyCode::Print, "PrintScreen"}, {KeyCode::Menu, "Menu"},
    {KeyCode::Keypad0, "Keypad 0"}, {KeyCode::Keypad1, "Keypad 1"}, {KeyCode::Keypad2, "Keypad 2"},
    {KeyCode::Keypad3, "Keypad 3"}, {KeyCode::Keypad4, "Keypad 4"}, {KeyCode::Keypad5, "Keypad 5"},
    {KeyCode::Keypad6, "Keypad 6"}, {KeyCode::Keypad7, "Keypad 7"}, {KeyCode::Keypad8, "Keypad 8"},
    {KeyCode::Keypad9, "Keypad 9"}, {KeyCode::KeypadPeriod, "Keypad ."}, {KeyCode::KeypadDivide, "Keypad /"},
    {KeyCode::KeypadMultiply, "Keypad *"}, {KeyCode::KeypadMinus, "Keypad -"},
    {KeyCode::KeypadPlus, "Keypad +"}, {KeyCode::KeypadEnter, "Keypad Enter"},
    {KeyCode::KeypadEquals, "Keypad ="},
    {KeyCode::JoystickButton0, "Joystick Button 0"}, {KeyCode::JoystickButton1, "Joystick Button 1"},
    {KeyCode::JoystickButton2, "Joystick Button 2"}, {KeyCode::JoystickButton3, "Joystick Button 3"},
    {KeyCode::JoystickButton4, "Joystick Button 4"}, {KeyCode::JoystickButton5, "Joystick Button 5"},
    {KeyCode::JoystickButton6, "Joystick Button 6"}, {KeyCode::JoystickButton7, "Joystick Button 7"},
    {KeyCode::JoystickButton8, "Joystick Button 8"}, {KeyCode::JoystickButton9, "Joystick Button 9"},
    {KeyCode::JoystickButton10, "Joystick Button 10"}, {KeyCode::JoystickButton11, "Joystick Button 11"},
    {KeyCode::JoystickButton12, "Joystick Button 12"}, {KeyCode::JoystickButton13, "Joystick Button 13"},
    {KeyCode::JoystickButton14, "Joystick Button 14"}, {KeyCode::JoystickButton15, "Joystick Button 15"},
    {KeyCode::JoystickButton16, "Joystick Button 16"}, {KeyCode::JoystickButton17, "Joystick Button 17"},
    {KeyCode::JoystickButton18, "Joystick Button 18"}, {KeyCode::JoystickButton19, "Joystick Button 19"},
};
// One less than cKeyCount because None has no row. The check compares counts, so a new key needs
// exactly one row of its own.
static_assert(std::size(cKeyNames) == cKeyCount - 1, "every key code needs a name");

// Indexed by the GamepadButton value: entry 3 is "Y" because GamepadButton::Y is 3. Reordering
// either list alone would rename buttons in both directions.
constexpr std::string_view cPadButtonNames[] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Misc", "Paddle1", "Paddle2", "Paddle3", "Paddle4", "Touchpad"};
// The array takes its size from its initializer, so a forgotten name stops the build. Order is not
// checked here.
static_assert(std::size(cPadButtonNames) == cGamepadButtonCount);

// Indexed by the GamepadAxis value, with the same ordering rule as the button names.
constexpr std::string_view cPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(cPadAxisNames) == cGamepadAxisCount);

// Folds a to z by arithmetic, independent of the locale; other bytes must match exactly. Comparing
// the sizes first lets one index serve both views.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Inverts the key table once, on the first call, so KeyName needs no scan. The stored views point
// at string literals and stay valid for the whole run. Slot 0, None, has no row and keeps its
// empty view.
const std::array<std::string_view, cKeyCount>& NamesByCode() {
  static const std::array<std::string_view, cKeyCount> names = [] {
    std::array<std::string_view, cKeyCount> n{};
    for (const auto& e : cKeyNames) n[static_cast<int>(e.key)] = e.name;
    return n;
  }();
  return names;
}

}  // namespace

// The bounds keep None, Count and out-of-range casts away from the array.
std::string_view KeyName(KeyCode key) {
  const int i = static_cast<int>(key);
  return i > 0 && i < cKeyCount ? NamesByCode()[i] : std::string_view{};
}

// A linear scan that returns the first match. No row has an empty name, so empty input ends as
// None.
KeyCode KeyFromName(std::string_view name) {
  for (const auto& e : cKeyNames)
    if (EqualsIgnoreCase(e.name, name)) return e.key;
  // Kept out of the table because that holds one name per key: a second Escape row would fail the
  // count check and could replace "Escape" as the name KeyName returns.
  if (EqualsIgnoreCase(name, "AC Back")) return KeyCode::Escape;
  return KeyCode::None;
}

KeyCode JoystickButtonKey(int button) {
  if (button < 0 || button >= cJoystickButtonKeys) return KeyCode::None;
  // Relies on JoystickButton0 to JoystickButton19 being consecutive in KeyCode; button 3 gives
  // JoystickButton0 + 3, which is JoystickButton3.
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}

// Count and values beyond it give an empty name.
std::string_view GamepadButtonName(GamepadButton button) {
  const int i = static_cast<int>(button);
  return i >= 0 && i < cGamepadButtonCount ? cPadButtonNames[i] : std::string_view{};
}

// Names are tried first, then a decimal index: "3" and "03" both give Y, "20" gives Touchpad, and
// "21" gives Count because there are 21 buttons.
GamepadButton GamepadButtonFromName(std::string_view name) {
  for (int i = 0; i < cGamepadButtonCount; ++i)
    if (EqualsIgnoreCase(cPadButtonNames[i], name)) return static_cast<GamepadButton>(i);
  int index = 0;
  // Two digits cover every index and bound the sum below at 99, so it cannot overflow.
  if (name.empty() || name.size() > 2) return GamepadButton::Count;
  for (char c : name) {
    if (c < '0' || c > '9') return GamepadButton::Count;
    index = index * 10 + (c - '0');
  }
  return index < cGamepadButtonCount ? static_cast<GamepadButton>(index) : GamepadButton::Count;
}

std::string_view GamepadAxisName(GamepadAxis axis) {
  const int i = static_cast<int>(axis);
  return i >= 0 && i < cGamepadAxisCount ? cPadAxisNames[i] : std::string_view{};
}

// Unlike the button lookup, this accepts no numeric index; "0" gives Count.
GamepadAxis GamepadAxisFromName(std::string_view name) {
  for (int i = 0; i < cGamepadAxisCount; ++i)
    if (EqualsIgnoreCase(cPadAxisNames[i], name)) return static_cast<GamepadAxis>(i);
  return GamepadAxis::Count;
}

}  // namespace engine
