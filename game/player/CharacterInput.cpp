/*
 * Gathers on-foot movement, look and the enter request into one place, from keys and axes or from
 * on-screen controls. OnUpdate overwrites both stored vectors each frame, while the button's click
 * raises the same event as the key.
 */
#include "game/player/CharacterInput.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "game/core/ActionExtentions.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/MobileStickUI.h"

namespace Rovan {

void CharacterInput::OnStart() {
  if (UI::ButtonCustom* button = EntrerInCarBtn.Live()) {
    // Raised to whoever is subscribed at the moment of the click.
    button->OnClick().Add([this] { ActionExtentions::SafeInvoke(OnEntrerInCar); }, this);
  }
  if (engine::SceneObject* ui = PfrentForUI.Live()) ui->SetActive(engine::Application::IsMobilePlatform());
}

void CharacterInput::OnDestroy() {
  // The click handler captures this, so it must not stay on a button that outlives the component.
  if (UI::ButtonCustom* button = EntrerInCarBtn.Live()) button->OnClick().RemoveAll(this);
}

void CharacterInput::OnUpdate() {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  if (input.GetKeyDown(EnterExitKeyboardKey) || input.GetKeyDown(EnterExitGamepadKey))
    ActionExtentions::SafeInvoke(OnEntrerInCar);

  const UI::MobileStickUI* move = MoveStick.Live();
  if (move && move->IsPressed()) {
    mMoveInput = move->InputValue();
  } else {
    mMoveInput = engine::Vector2(input.GetAxis(HorizontalMoveAxis), input.GetAxis(VerticalMoveAxis));
  }

  const UI::MobileStickUI* view = ViewStick.Live();
  // A touch anywhere, not just on the stick, takes the look away from the axes for that frame.
  if (view && (view->IsPressed() || input.TouchCount() > 0)) {
    mViewInput = view->InputValue() * MobileViewMultiplier;
  } else {
    mViewInput = engine::Vector2(input.GetAxis(HorizontalViewAxis), input.GetAxis(VerticalViewAxis));
  }
}

}  // namespace Rovan
