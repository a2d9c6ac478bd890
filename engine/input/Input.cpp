/*
 * Collects raw input events into mState and derives named axes from it through mAxes. A frame runs
 * BeginFrame, then Apply for each event, then EndFrame, which updates the axes from the state
 * gathered so far. Touch and gamepad queries read mState directly.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

Input::Input(const InputConfig& config) { mAxes.Configure(config); }

Input& Input::Of(Runtime& runtime) { return InputSystem::Of(runtime).GetInput(); }

void Input::BeginFrame() {
  mState.BeginFrame();
  mAxes.BeginFrame();
}

// Override events skip the raw state, and only they can return false.
bool Input::Apply(const InputEvent& event) {
  if (event.kind == InputEventKind::AxisOverride || event.kind == InputEventKind::ButtonOverride)
    return mAxes.ApplyOverride(event);
  mState.Apply(event);
  return true;
}

void Input::EndFrame(float deltaSeconds) { mAxes.Update(mState, deltaSeconds); }

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= mState.TouchCount()) {
    Log::Error("Input: touch index {0} is out of range (touch count {1})", index, mState.TouchCount());
    return Touch{};
  }
  return mState.TouchAt(index);
}

bool Input::GetGamepadButton(int pad, GamepadButton b) const {
  // The bound is tested before indexing, so a value outside the button range reads as not held.
  const auto i = static_cast<size_t>(b);
  return i < cGamepadButtonCount && mState.Pad(pad).buttons.held[i];
}
bool Input::GetGamepadButtonDown(int pad, GamepadButton b) const {
  const auto i = static_cast<size_t>(b);
  return i < cGamepadButtonCount && mState.Pad(pad).buttons.down[i];
}
bool Input::GetGamepadButtonUp(int pad, GamepadButton b) const {
  const auto i = static_cast<size_t>(b);
  return i < cGamepadButtonCount && mState.Pad(pad).buttons.up[i];
}
float Input::GetGamepadAxis(int pad, GamepadAxis a) const {
  const auto i = static_cast<size_t>(a);
  return i < cGamepadAxisCount ? mState.Pad(pad).axes[i] : 0.0f;
}

// Returns a negative id for an unknown name. mReportedNames limits the error to one line per name,
// since a query repeated each frame would otherwise flood the log.
int Input::Resolve(std::string_view name) const {
  const int id = mAxes.Config().Find(name);
  if (id < 0 && std::find(mReportedNames.begin(), mReportedNames.end(), name) == mReportedNames.end()) {
    mReportedNames.emplace_back(name);
    Log::Error("Input: no axis or button is named \"{0}\" in the input configuration; it reads 0", name);
  }
  return id;
}

}  // namespace engine
