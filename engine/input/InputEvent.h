#pragma once
/*
 * One raw input event: what a backend (SDL, a scripted timeline) reports and
 * what InputState applies, in order, to build a frame's input. Recording
 * stores exactly these, so a replay feeds the state the same sequence.
 *
 * Positions are screen pixels with the origin at the bottom-left, y up.
 */
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

enum class InputEventKind : uint8_t {
  Key,             ///< key, down
  MouseMove,       ///< position; delta when hasDelta (relative motion), else from the positions
  MouseButton,     ///< index 0 left, 1 right, 2 middle; down
  MouseScroll,     ///< delta (wheel steps; y positive away from the user)
  Touch,           ///< index = finger id; phase Began, Moved, Ended or Canceled; position when
                   ///< hasPosition; delta when hasDelta, else from the positions
  PadConnection,   ///< index = pad slot; down = connected; name
  PadButton,       ///< index = pad slot; button; down
  PadAxis,         ///< index = pad slot; axis; value.x
  Acceleration,    ///< value in g, landscape screen axes
  Focus,           ///< down = focused
  ScreenSize,      ///< position = (width, height) in pixels
  AxisOverride,    ///< name; value.x; release = back to the bindings
  ButtonOverride,  ///< name; down; release = back to the bindings
  Quit,
};

struct InputEvent {
  InputEventKind kind = InputEventKind::Key;
  KeyCode key = KeyCode::None;
  GamepadButton button = GamepadButton::A;
  GamepadAxis axis = GamepadAxis::LeftX;
  TouchPhase phase = TouchPhase::Began;
  bool down = false;
  bool hasDelta = false;
  bool hasPosition = true;
  bool release = false;
  int index = 0;
  Vector2 position{0.0f, 0.0f};
  Vector2 delta{0.0f, 0.0f};
  Vector3 value{0.0f, 0.0f, 0.0f};
  std::string name;

  static InputEvent KeyEvent(KeyCode k, bool isDown) {
    InputEvent e;
    e.kind = InputEventKind::Key;
    e.key = k;
    e.down = isDown;
    return e;
  }
  static InputEvent TouchEvent(int fingerId, TouchPhase p, Vector2 pos) {
    InputEvent e;
    e.kind = InputEventKind::Touch;
    e.index = fingerId;
    e.phase = p;
    e.position = pos;
    return e;
  }
  static InputEvent Of(InputEventKind k) {
    InputEvent e;
    e.kind = k;
    return e;
  }
};

}  // namespace engine
