/*
 * Accumulates pointer movement into a clamped knob offset and derives a per-axis output from it.
 * The stored offset carries over from one drag event to the next, while the output is recomputed
 * from it each time. The knob rectangle, looked up at start, only displays the offset.
 */
#include "game/ui/MobileStickUI.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace Rovan::UI {

using engine::Vector2;

namespace {
/// c moved towards 0 by deadZone; 0 within it.
float Reduce(float c, float deadZone) {
  // With a dead zone of 30, -50 gives a magnitude of 20 and comes back as -20.
  const float m = std::fabs(c) - deadZone;
  return m <= 0.0f ? 0.0f : std::copysign(m, c);
}
}  // namespace

void MobileStickUI::OnStart() {
  if (engine::ui::Image* icon = StickIcon.Live()) StickImageRectTR.Reset(icon->GetComponent<engine::ui::LayoutRect>());
}

void MobileStickUI::OnDisable() {
  mIsPressed = false;
  mInputValue = Vector2(0.0f);
}

void MobileStickUI::OnBeginDrag(const engine::ui::PointerEvent&) { mIsPressed = true; }

void MobileStickUI::OnDrag(const engine::ui::PointerEvent& e) {
  Vector2 pos = mStickPos + e.delta;
  const float length = std::sqrt(pos.x * pos.x + pos.y * pos.y);
  // Scaling both axes keeps the direction: with radius 200, (240, 320) has length 400 and becomes
  // (120, 160).
  if (length > MaxRadius && length > 0.0f) pos *= MaxRadius / length;
  // A non-finite offset would otherwise carry into every later drag through mStickPos.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) pos = Vector2(0.0f);
  mStickPos = pos;
  // Divided by the sum: a full deflection reads (MaxRadius - DeadZone) / (MaxRadius + DeadZone).
  const float range = MaxRadius + DeadZone;
  mInputValue = range > 0.0f ? Vector2(Reduce(pos.x, DeadZone), Reduce(pos.y, DeadZone)) / range : Vector2(0.0f);
  SetKnob(mStickPos);
}

void MobileStickUI::OnEndDrag(const engine::ui::PointerEvent&) {
  mIsPressed = false;
  mInputValue = Vector2(0.0f);
  mStickPos = Vector2(0.0f);
  SetKnob(mStickPos);
}

void MobileStickUI::SetKnob(const Vector2& position) {
  if (engine::ui::LayoutRect* rect = StickImageRectTR.Live()) rect->SetAnchoredPosition(position);
}

}  // namespace Rovan::UI
