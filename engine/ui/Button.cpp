/*
 * Turns pointer calls into hover and press counts, a tint and click notifications. Counts rather
 * than flags let several pointers overlap on one button. After each change ApplyTint picks a
 * single colour, in the order disabled, pressed, highlighted, normal.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = mTargetGraphic.Live()) return g;
  return GetComponent<Graphic>();
}

void Button::SetInteractable(bool on) {
  mInteractable = on;
  ApplyTint();
}

void Button::ApplyTint() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  if (!mInteractable) g->SetTint(mDisabledColor);
  else if (mPressCount > 0) g->SetTint(mPressedColor);
  else if (mHoverCount > 0) g->SetTint(mHighlightedColor);
  else g->SetTint(mNormalColor);
}

void Button::Press() {
  if (!mInteractable || !IsActiveAndEnabled()) return;
  InvokeBindings(mOnClickBindings, *this, "OnClick");
  mOnClick.Invoke();
}

void Button::OnPointerEnter(const PointerEvent&) {
  ++mHoverCount;
  ApplyTint();
}
void Button::OnPointerExit(const PointerEvent&) {
  // Stops at zero because OnDisable may have cleared the count while a pointer was still inside; a
  // late exit would otherwise make it -1.
  mHoverCount = std::max(0, mHoverCount - 1);
  ApplyTint();
}
void Button::OnPointerDown(const PointerEvent&) {
  ++mPressCount;
  ApplyTint();
}
void Button::OnPointerUp(const PointerEvent&) {
  mPressCount = std::max(0, mPressCount - 1);
  ApplyTint();
}
void Button::OnPointerClick(const PointerEvent&) { Press(); }

void Button::OnEnable() { ApplyTint(); }
void Button::OnDisable() {
  mHoverCount = 0;
  mPressCount = 0;
  ApplyTint();
}

}  // namespace engine::ui
