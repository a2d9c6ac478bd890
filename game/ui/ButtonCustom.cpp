/*
 * Reduces the toolkit's pointer calls to single on and off events, using one flag for hover and
 * one for press. The base handler runs first, so its hover and press state is current when the
 * flags are decided.
 */
#include "game/ui/ButtonCustom.h"

namespace Rovan::UI {

void ButtonCustom::OnPointerEnter(const engine::ui::PointerEvent& e) {
  Button::OnPointerEnter(e);
  if (mPointerEnter) return;
  mPointerEnter = true;
  OnPointerEnterAction.Invoke();
}

void ButtonCustom::OnPointerExit(const engine::ui::PointerEvent& e) {
  Button::OnPointerExit(e);
  if (!mPointerEnter || IsHighlighted()) return;
  mPointerEnter = false;
  OnPointerExitAction.Invoke();
}

void ButtonCustom::OnPointerDown(const engine::ui::PointerEvent& e) {
  Button::OnPointerDown(e);
  if (mPressed) return;
  mPressed = true;
  OnPointerDownAction.Invoke();
}

void ButtonCustom::OnPointerUp(const engine::ui::PointerEvent& e) {
  Button::OnPointerUp(e);
  // Other fingers still pressing keep the button held.
  if (!mPressed || PressCount() > 0) return;
  mPressed = false;
  OnPointerUpAction.Invoke();
}

void ButtonCustom::OnDisable() {
  Button::OnDisable();
  if (mPressed) {
    // The flag is cleared before the event, so a handler already sees the button as released.
    mPressed = false;
    OnPointerUpAction.Invoke();
  }
  if (mPointerEnter) {
    mPointerEnter = false;
    OnPointerExitAction.Invoke();
  }
}

}  // namespace Rovan::UI
