/*
 * Keeps a constrained value and mirrors it into the anchors of the fill and handle rectangles.
 * Pointer input becomes a 0 to 1 fraction along the slider, then goes through SetNormalizedValue
 * to SetValue, the one place that notifies. Range, rounding and creation changes use the silent
 * path or redraw only.
 */
#include "engine/ui/Slider.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

using namespace engine::math;

float Slider::Constrained(float v) const {
  // The bounds are sorted here because reflected fields can arrive reversed, without SetRange's
  // swap.
  v = Clamp(v, std::min(mMin, mMax), std::max(mMin, mMax));
  return mWholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value) {
  if (!std::isfinite(value)) {
    Log::Error("UI: {0}: slider value rejects a non-finite value", Owner().Name());
    return;
  }
  value = Constrained(value);
  // Compared after constraining: with whole numbers, dragging from 3.2 to 3.4 stays at 3 and
  // raises nothing.
  if (value == mValue) return;
  mValue = value;
  // Visuals move first, so bindings and listeners see the rectangles already matching the new
  // value.
  UpdateVisuals();
  InvokeBindings(mOnValueChangedBindings, *this, "OnValueChanged", {std::nullopt, mValue});
  mOnValueChanged.Invoke(mValue);
}

void Slider::SetValueWithoutNotify(float value) {
  if (!std::isfinite(value)) return;
  mValue = Constrained(value);
  UpdateVisuals();
}

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    Log::Error("UI: {0}: slider range rejects a non-finite value", Owner().Name());
    return;
  }
  if (min > max) std::swap(min, max);
  mMin = min;
  mMax = max;
  // Re-applies the current value to the new bounds: 8 in a range cut to 0 to 5 becomes 5.
  SetValueWithoutNotify(mValue);
}

void Slider::SetWholeNumbers(bool on) {
  mWholeNumbers = on;
  SetValueWithoutNotify(mValue);
}

float Slider::NormalizedValue() const { return InverseLerp(mMin, mMax, mValue); }
void Slider::SetNormalizedValue(float t) {
  // A fraction of 0.25 over 0 to 200 sets 50. Clamping pins a drag past either end to that end.
  if (std::isfinite(t)) SetValue(LerpUnclamped(mMin, mMax, Clamp01(t)));
}

void Slider::SetDirection(SliderDirection d) {
  mDirection = d;
  UpdateVisuals();
}
void Slider::SetFillRect(LayoutRect* r) {
  mFillRect.Reset(r);
  UpdateVisuals();
}
void Slider::SetHandleRect(LayoutRect* r) {
  mHandleRect.Reset(r);
  UpdateVisuals();
}

void Slider::OnCreate() {
  // Loaded fields bypass the setters, so the value is constrained here; a non-finite one falls
  // back to the minimum.
  mValue = std::isfinite(mValue) ? Constrained(mValue) : mMin;
  UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::SetFromPointer(const Vector2& p) {
  // Blocks pointer input only; code can still set the value.
  if (!mInteractable) return;
  const LayoutRect* rect = GetComponent<LayoutRect>();
  if (!rect) return;
  const Transform& t = GetTransform();
  const Vector3 local = t.InverseTransformPoint(Vector3(p.x, p.y, t.Position().z));
  const Vector4 r = rect->LocalRect();
  float n = 0.0f;
  switch (mDirection) {
    case SliderDirection::LeftToRight: n = InverseLerp(r.x, r.z, local.x); break;
    // Swapping the ends reverses the scale: from 50 to -50, a local x of 25 gives 0.25.
    case SliderDirection::RightToLeft: n = InverseLerp(r.z, r.x, local.x); break;
    case SliderDirection::BottomToTop: n = InverseLerp(r.y, r.w, local.y); break;
    case SliderDirection::TopToBottom: n = InverseLerp(r.w, r.y, local.y); break;
  }
  SetNormalizedValue(n);
}

void Slider::UpdateVisuals() {
  const float n = NormalizedValue();
  const bool horizontal = mDirection == SliderDirection::LeftToRight || mDirection == SliderDirection::RightToLeft;
  const bool reversed = mDirection == SliderDirection::RightToLeft || mDirection == SliderDirection::TopToBottom;
  // Along the axis the fill runs from the start edge to the value.
  const float lo = reversed ? 1.0f - n : 0.0f;
  const float hi = reversed ? 1.0f : n;
  const float at = reversed ? 1.0f - n : n;
  if (LayoutRect* fill = mFillRect.Live()) {
    fill->SetAnchors(horizontal ? Vector2(lo, 0.0f) : Vector2(0.0f, lo), horizontal ? Vector2(hi, 1.0f) : Vector2(1.0f, hi));
  }
  if (LayoutRect* handle = mHandleRect.Live()) {
    // Equal anchors along the axis keep the handle's own length there, while 0 to 1 stretches it
    // across the slider.
    handle->SetAnchors(horizontal ? Vector2(at, 0.0f) : Vector2(0.0f, at), horizontal ? Vector2(at, 1.0f) : Vector2(1.0f, at));
  }
}

}  // namespace engine::ui
