/*
 * Folds one frame's raw events, in arrival order, into held buttons, press and release edges,
 * summed deltas and a touch list. BeginFrame has to run before the frame's Apply calls, since it
 * clears the last frame's edges and turns releases deferred from it into this frame's. Real
 * touches and the finger driven by the left mouse button share ApplyTouch, while pad buttons go
 * through ApplyPadButton, which also mirrors the lower ones into joystick keys in mKeys.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A NaN kept in mMousePosition or a touch position would spoil the next delta computed from it, so
// bad components become 0.
float FiniteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
Vector2 Finite(Vector2 v) { return {FiniteOr0(v.x), FiniteOr0(v.y)}; }
}  // namespace

InputState::InputState() {
  mTouches.reserve(cMaxTouches);
  mFocusChanges.reserve(8);
}

void InputState::BeginFrame() {
  mKeys.BeginFrame();
  mMouse.BeginFrame();
  for (auto& pad : mPads) pad.buttons.BeginFrame();
  // Runs after both the keys and the pads have settled their deferred releases, so it compares
  // finished states. A joystick key that no pad holds is released here.
  for (int b = 0; b < cJoystickButtonKeys && b < cGamepadButtonCount; ++b) SyncJoystickKey(b);
  mMouseDelta = {0.0f, 0.0f};
  mMouseScroll = {0.0f, 0.0f};
  mFocusChanges.clear();

  // Lifted touches go before pending ends are promoted below; the other way round, a touch that
  // becomes Ended here would vanish before anyone could read it.
  std::erase_if(mTouches, [](const TouchRecord& r) {
    return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
  });
  for (TouchRecord& r : mTouches) {
    r.touch.deltaPosition = {0.0f, 0.0f};
    if (r.endPending) {
      r.touch.phase = r.pendingPhase;
      r.endPending = false;
    } else {
      r.touch.phase = TouchPhase::Stationary;
    }
  }
}

void InputState::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::Key:
      if (e.key != KeyCode::None && e.key != KeyCode::Count) mKeys.Set(static_cast<size_t>(e.key), e.down);
      break;
    case InputEventKind::MouseMove: {
      const Vector2 p = Finite(e.position);
      // Moves within one frame add up: from x = 10, positions 14 and then 11 give 4 - 3 = 1.
      const Vector2 d = e.hasDelta ? Finite(e.delta) : p - mMousePosition;
      mMouseDelta += d;
      mMousePosition = p;
      if (mMouseTouches && mMouseFinger >= 0) ApplyTouch(mMouseFinger, TouchPhase::Moved, true, p, true, d);
      break;
    }
    case InputEventKind::MouseButton:
      if (e.index < 0 || e.index >= cMouseButtons) break;
      if (mMouseTouches && e.index == 0) {
        // Reads held[0] before mMouse.Set below updates it, so a repeated down event does not
        // start a second finger.
        if (e.down && !mMouse.held[0] && mMouseFinger < 0) {
          mMouseFinger = FreeFingerId();
          ApplyTouch(mMouseFinger, TouchPhase::Began, true, mMousePosition, false, {});
        } else if (!e.down && mMouseFinger >= 0) {
          ApplyTouch(mMouseFinger, TouchPhase::Ended, true, mMousePosition, false, {});
          mMouseFinger = -1;
        }
      }
      mMouse.Set(static_cast<size_t>(e.index), e.down);
      break;
    case InputEventKind::MouseScroll:
      mMouseScroll += Finite(e.delta);
      break;
    case InputEventKind::Touch:
      ApplyTouch(e.index, e.phase, e.hasPosition, Finite(e.position), e.hasDelta, Finite(e.delta));
      break;
    case InputEventKind::PadConnection: {
      if (e.index < 0 || e.index >= cMaxGamepads) break;
      GamepadState& pad = mPads[e.index];
      // Connecting and disconnecting both start from released buttons and centred axes. Going
      // through ApplyPadButton gives the joystick keys their release too, unless another pad still
      // holds the button.
      for (int b = 0; b < cGamepadButtonCount; ++b) ApplyPadButton(e.index, b, false);
      pad.axes.fill(0.0f);
      pad.connected = e.down;
      pad.name = e.down ? e.name : std::string();
      break;
    }
    case InputEventKind::PadButton:
      if (e.index >= 0 && e.index < cMaxGamepads && mPads[e.index].connected)
        ApplyPadButton(e.index, static_cast<int>(e.button), e.down);
      break;
    case InputEventKind::PadAxis: {
      if (e.index < 0 || e.index >= cMaxGamepads || !mPads[e.index].connected) break;
      const int a = static_cast<int>(e.axis);
      if (a < 0 || a >= cGamepadAxisCount) break;
      const bool trigger = e.axis == GamepadAxis::LeftTrigger || e.axis == GamepadAxis::RightTrigger;
      // Triggers rest at 0 and sticks at the middle: -0.3 becomes 0 on a trigger but stays -0.3 on
      // a stick.
      mPads[e.index].axes[a] = math::Clamp(FiniteOr0(e.value.x), trigger ? 0.0f : -1.0f, 1.0f);
      break;
    }
    case InputEventKind::Acceleration:
      mAcceleration = {FiniteOr0(e.value.x), FiniteOr0(e.value.y), FiniteOr0(e.value.z)};
      break;
    case InputEventKind::Focus:
      // mFocused starts true, so a first "focused" event is no change and is not listed.
      if (e.down != mFocused) {
        mFocused = e.down;
        mFocusChanges.push_back(e.down ? 1 : 0);
      }
      break;
    case InputEventKind::ScreenSize:
      // Non-finite sizes become 0 before the cast, because converting them to int is undefined.
      mScreenWidth = std::max(0, static_cast<int>(FiniteOr0(e.position.x)));
      mScreenHeight = std::max(0, static_cast<int>(FiniteOr0(e.position.y)));
      break;
    case InputEventKind::Quit:
      mQuit = true;
      break;
    case InputEventKind::AxisOverride:
    case InputEventKind::ButtonOverride:
      break;  // named-axis overrides belong to InputAxes
  }
}

// The reference points into mTouches, so it should not be kept across BeginFrame, which may erase
// or shift records.
const Touch& InputState::TouchAt(int i) const {
  static const Touch cEmpty{};
  return i >= 0 && i < TouchCount() ? mTouches[i].touch : cEmpty;
}

const GamepadState& InputState::Pad(int slot) const {
  static const GamepadState cAbsent{};
  return slot >= 0 && slot < cMaxGamepads ? mPads[slot] : cAbsent;
}

int InputState::GamepadCount() const {
  int n = 0;
  for (const auto& p : mPads) n += p.connected ? 1 : 0;
  return n;
}

// One finger id can be listed twice: lifted and set down again in the same frame, it has an ending
// record and a new one. Skipping ended and end-pending records picks the new one.
InputState::TouchRecord* InputState::FindLiveTouch(int fingerId) {
  for (TouchRecord& r : mTouches)
    if (r.touch.fingerId == fingerId && !r.endPending && r.touch.phase != TouchPhase::Ended &&
        r.touch.phase != TouchPhase::Canceled)
      return &r;
  return nullptr;
}

// Counts up from 0 past the ids still listed, including those just lifted: with 0, 1 and 3 in use
// it returns 2.
int InputState::FreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = false;
    for (const TouchRecord& r : mTouches) used = used || r.touch.fingerId == id;
    if (!used) return id;
  }
}

void InputState::ApplyTouch(int fingerId, TouchPhase phase, bool hasPosition, Vector2 position, bool hasDelta,
                            Vector2 delta) {
  TouchRecord* r = FindLiveTouch(fingerId);
  if (phase == TouchPhase::Began && !r) {
    // A finger refused here has no record, so its later moves and lifts are ignored as well.
    if (fingerId < 0 || static_cast<int>(mTouches.size()) >= cMaxTouches) return;
    TouchRecord added;
    added.touch.fingerId = fingerId;
    added.touch.phase = TouchPhase::Began;
    added.touch.position = position;
    mTouches.push_back(added);
    return;
  }
  if (!r || phase == TouchPhase::Stationary) return;  // a move or lift for a finger that is not down
  if (hasPosition || hasDelta) {
    // With only a delta, the position follows it: (100, 50) moved by (5, -2) becomes (105, 48).
    // With neither, a lift keeps the last position.
    const Vector2 d = hasDelta ? delta : position - r->touch.position;
    r->touch.deltaPosition += d;
    r->touch.position = hasPosition ? position : r->touch.position + d;
  }
  if (phase == TouchPhase::Began || phase == TouchPhase::Moved) {
    // A touch that landed this frame stays Began although it moved; the movement shows only in its
    // position and delta. A second Began for a live finger counts as a move.
    if (r->touch.phase != TouchPhase::Began) r->touch.phase = TouchPhase::Moved;
  } else if (r->touch.phase == TouchPhase::Began) {
    r->endPending = true;  // landed this frame: Began now, lifted next frame
    r->pendingPhase = phase;
  } else {
    r->touch.phase = phase;
  }
}

// The slot must already be in range, which the callers check; only the button is tested here.
void InputState::ApplyPadButton(int slot, int button, bool pressed) {
  if (button < 0 || button >= cGamepadButtonCount) return;
  mPads[slot].buttons.Set(static_cast<size_t>(button), pressed);
  if (button < cJoystickButtonKeys) SyncJoystickKey(button);
}

void InputState::SyncJoystickKey(int button) {
  // The key is held while any pad holds the button; a pad's deferred release
  // defers the key's release the same way.
  bool held = false;
  for (const auto& pad : mPads) held = held || (pad.buttons.held[button] && !pad.buttons.pendingUp[button]);
  const size_t k = static_cast<size_t>(JoystickButtonKey(button));
  // Both sides leave out pending releases. If two pads hold a button and one lets go, held stays
  // true and the key gets no release edge.
  const bool keyHeld = mKeys.held[k] && !mKeys.pendingUp[k];
  if (held != keyHeld) mKeys.Set(k, held);
}

}  // namespace engine
