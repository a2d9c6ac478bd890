#pragma once
/*
 * The devices' state for one frame: keys, mouse, touches, gamepads,
 * accelerometer, focus and screen size, built by applying a frame's raw
 * events in order after BeginFrame(). Owned by Input, which the InputSystem
 * drives once per frame before the fixed steps; everything reads the same
 * values for the whole frame.
 *
 * Edges: a press sets "down" for the frame it arrived in. A press and release
 * inside one frame still shows as held with the down edge in that frame, and
 * the release shows in the next frame, so no press is lost at low frame rates.
 * Touches follow the same rule: a finger that lands and lifts in one frame is
 * Began in that frame and Ended in the next. An Ended or Canceled touch stays
 * listed for its lifting frame and is gone the frame after.
 */
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

struct Touch {
  int fingerId = -1;  ///< Stable while the finger is down; -1 for the empty record.
  TouchPhase phase = TouchPhase::Canceled;
  Vector2 position{0.0f, 0.0f};       ///< Pixels, origin bottom-left.
  Vector2 deltaPosition{0.0f, 0.0f};  ///< Pixels moved since the previous frame.
};

/// Held state with per-frame press and release edges and a deferred release
/// for a press that was released again within its own frame.
template <size_t N>
struct ButtonSet {
  std::bitset<N> held, down, up, pendingUp;

  void BeginFrame() {
    down.reset();
    up.reset();
    held &= ~pendingUp;
    up |= pendingUp;
    pendingUp.reset();
  }
  void Set(size_t i, bool pressed) {
    if (i >= N) return;
    if (pressed) {
      pendingUp.reset(i);
      if (!held[i]) {
        held.set(i);
        down.set(i);
      }
    } else if (held[i] && !pendingUp[i]) {
      if (down[i]) {
        pendingUp.set(i);
      } else {
        held.reset(i);
        up.set(i);
      }
    }
  }
  void Clear() { held.reset(), down.reset(), up.reset(), pendingUp.reset(); }
};

struct GamepadState {
  bool connected = false;
  std::string name;
  ButtonSet<cGamepadButtonCount> buttons;
  std::array<float, cGamepadAxisCount> axes{};
};

class InputState {
 public:
  static constexpr int cMaxGamepads = 8;
  static constexpr int cMouseButtons = 5;
  static constexpr int cMaxTouches = 16;

  InputState();

  /// Clears edges and per-frame deltas, retires lifted touches, applies deferred releases.
  void BeginFrame();
  void Apply(const InputEvent& event);
  /// With this on, the left mouse button drives a touch (phone builds run on desktop).
  void SetMouseTouches(bool on) { mMouseTouches = on; }
  bool MouseTouches() const { return mMouseTouches; }

  bool GetKey(KeyCode key) const { return Bit(mKeys.held, key); }
  bool GetKeyDown(KeyCode key) const { return Bit(mKeys.down, key); }
  bool GetKeyUp(KeyCode key) const { return Bit(mKeys.up, key); }
  bool AnyKey() const { return mKeys.held.any(); }
  bool AnyKeyDown() const { return mKeys.down.any(); }

  Vector2 MousePosition() const { return mMousePosition; }
  Vector2 MouseDelta() const { return mMouseDelta; }
  Vector2 MouseScroll() const { return mMouseScroll; }
  bool GetMouseButton(int b) const { return b >= 0 && b < cMouseButtons && mMouse.held[b]; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < cMouseButtons && mMouse.down[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < cMouseButtons && mMouse.up[b]; }

  int TouchCount() const { return static_cast<int>(mTouches.size()); }
  /// The touch at list position i (landing order); the empty record when out of range.
  const Touch& TouchAt(int i) const;

  const GamepadState& Pad(int slot) const;
  int GamepadCount() const;

  Vector3 Acceleration() const { return mAcceleration; }
  bool Focused() const { return mFocused; }
  /// Focus values applied this frame, in arrival order, counting only real changes.
  const std::vector<uint8_t>& FocusChanges() const { return mFocusChanges; }
  int ScreenWidth() const { return mScreenWidth; }
  int ScreenHeight() const { return mScreenHeight; }
  bool QuitRequested() const { return mQuit; }

 private:
  struct TouchRecord {
    Touch touch;
    bool endPending = false;
    TouchPhase pendingPhase = TouchPhase::Ended;
  };
  static bool Bit(const std::bitset<cKeyCount>& bits, KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < cKeyCount && bits[i];
  }
  void ApplyTouch(int fingerId, TouchPhase phase, bool hasPosition, Vector2 position, bool hasDelta, Vector2 delta);
  TouchRecord* FindLiveTouch(int fingerId);
  int FreeFingerId() const;
  void ApplyPadButton(int slot, int button, bool pressed);
  void SyncJoystickKey(int button);

  ButtonSet<cKeyCount> mKeys;
  ButtonSet<cMouseButtons> mMouse;
  Vector2 mMousePosition{0.0f, 0.0f};
  Vector2 mMouseDelta{0.0f, 0.0f};
  Vector2 mMouseScroll{0.0f, 0.0f};
  bool mMouseTouches = false;
  int mMouseFinger = -1;
  std::vector<TouchRecord> mTouches;
  std::array<GamepadState, cMaxGamepads> mPads;
  Vector3 mAcceleration{0.0f, 0.0f, 0.0f};
  bool mFocused = true;
  std::vector<uint8_t> mFocusChanges;
  int mScreenWidth = 0;
  int mScreenHeight = 0;
  bool mQuit = false;
};

}  // namespace engine
