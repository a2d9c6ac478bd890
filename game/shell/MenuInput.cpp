/*
 * Gathers the keyboard and every gamepad into five requests (left, right, play, settings, back)
 * and acts on them in a fixed order. Closing an open panel comes first, then the settings toggle,
 * and the menu buttons are reached only when both panels are closed. The stick counts as a press
 * by comparing its push with the one kept from the frame before.
 */
#include "game/shell/MenuInput.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace Rovan {

namespace {
constexpr float cStickPush = 0.6f;  // of full deflection
void Press(const engine::Ref<engine::ui::Button>& b) {
  engine::ui::Button* button = b.Live();
  if (button && button->IsActiveAndEnabled()) button->Press();
}
bool Open(const engine::Ref<engine::SceneObject>& o) {
  const engine::SceneObject* object = o.Live();
  return object && object->ActiveSelf();
}
}  // namespace

void MenuInput::ToggleSettings() {
  engine::SceneObject* panel = SettingsPanel.Live();
  if (!panel) return;
  const bool open = !panel->ActiveSelf();
  panel->SetActive(open);
  // Left open alone, the gamepad panel would still count as an open panel in OnUpdate and hold
  // back the menu keys.
  if (!open) {
    if (engine::SceneObject* pads = GamepadPanel.Live()) pads->SetActive(false);
  }
}

void MenuInput::ToggleGamepads() {
  if (engine::SceneObject* pads = GamepadPanel.Live()) pads->SetActive(!pads->ActiveSelf());
}

void MenuInput::OnUpdate() {
  using engine::GamepadButton;
  using engine::KeyCode;
  const engine::Input& input = engine::Input::Of(GetRuntime());
  bool left = input.GetKeyDown(KeyCode::LeftArrow) || input.GetKeyDown(KeyCode::A);
  bool right = input.GetKeyDown(KeyCode::RightArrow) || input.GetKeyDown(KeyCode::D);
  bool play = input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter);
  bool settings = input.GetKeyDown(KeyCode::S);
  bool back = input.GetKeyDown(KeyCode::Escape);
  float stick = 0.0f;
  for (int pad = 0; pad < input.GamepadCount(); ++pad) {
    left = left || input.GetGamepadButtonDown(pad, GamepadButton::DpadLeft);
    right = right || input.GetGamepadButtonDown(pad, GamepadButton::DpadRight);
    play = play || input.GetGamepadButtonDown(pad, GamepadButton::A) ||
           input.GetGamepadButtonDown(pad, GamepadButton::Start);
    settings = settings || input.GetGamepadButtonDown(pad, GamepadButton::Y);
    back = back || input.GetGamepadButtonDown(pad, GamepadButton::B);
    const float x = input.GetGamepadAxis(pad, engine::GamepadAxis::LeftX);
    // The stick pushed furthest wins and keeps its sign: 0.3 and -0.8 give -0.8.
    if (std::fabs(x) > std::fabs(stick)) stick = x;
  }
  const float push = std::fabs(stick) >= cStickPush ? std::copysign(1.0f, stick) : 0.0f;
  // Only a change of push counts: 0.7, 0.9, -0.7 in successive frames give right, nothing, left.
  // Dropping below 0.6 stores 0, which arms the next push.
  if (push != 0.0f && push != mStickHeld) (push < 0.0f ? left : right) = true;
  // Stored before the returns below, so a stick held while a panel closes is not taken as a new
  // push.
  mStickHeld = push;

  const bool panelOpen = Open(SettingsPanel) || Open(GamepadPanel);
  if (back && panelOpen) {
    if (engine::SceneObject* pads = GamepadPanel.Live()) pads->SetActive(false);
    if (engine::SceneObject* panel = SettingsPanel.Live()) panel->SetActive(false);
    return;
  }
  if (settings) {
    ToggleSettings();
    return;
  }
  if (panelOpen) return;  // the panels take the pointer; the keys wait until they close
  if (left) Press(PrevBtn);
  if (right) Press(NextBtn);
  if (play) Press(PlayBtn);
}

}  // namespace Rovan
