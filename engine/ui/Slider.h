#pragma once
/*
 * A slider: a float value between a minimum and a maximum, set by pressing or
 * dragging along the slider's rectangle, or by code.
 *
 * The value maps linearly onto the rectangle along the direction (left to
 * right by default). Any change, by pointer or by code, raises the change
 * listeners; SetValueWithoutNotify does not. The optional fill rectangle is
 * stretched from the start to the value (its anchors are written), the
 * optional handle rectangle is anchored at the value.
 */
#include <span>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
}

namespace engine {
template <>
struct EnumNames<ui::SliderDirection> {
  static constexpr std::string_view cNames[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine::ui {

class Slider : public Behaviour, public PointerDownHandler, public DragHandler {
 public:
  float Value() const { return mValue; }
  /// Clamped to [min, max] (rounded with whole numbers); raises OnValueChanged on a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  Event<float>& OnValueChanged() { return mOnValueChanged; }
  /// Calls authored in the data ("OnValueChanged"), run before the listeners.
  std::vector<EventBinding>& OnValueChangedBindings() { return mOnValueChangedBindings; }

  float MinValue() const { return mMin; }
  float MaxValue() const { return mMax; }
  /// Sets both bounds (swapped when reversed) and re-clamps the value without notifying.
  void SetRange(float min, float max);
  bool WholeNumbers() const { return mWholeNumbers; }
  void SetWholeNumbers(bool on);
  /// The value as 0..1 of the range.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  SliderDirection Direction() const { return mDirection; }
  void SetDirection(SliderDirection d);
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on) { mInteractable = on; }
  void SetFillRect(LayoutRect* r);
  void SetHandleRect(LayoutRect* r);

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("MinValue", &Slider::mMin);
    b.Field("MaxValue", &Slider::mMax);
    b.Field("WholeNumbers", &Slider::mWholeNumbers);
    b.Field("Value", &Slider::mValue);
    b.Field("Direction", &Slider::mDirection);
    b.Field("Interactable", &Slider::mInteractable);
    b.Field("OnValueChanged", &Slider::mOnValueChangedBindings);
    b.Field("FillRect", &Slider::mFillRect);
    b.Field("HandleRect", &Slider::mHandleRect);
  }

 private:
  float Constrained(float value) const;
  void SetFromPointer(const Vector2& screenPoint);
  void UpdateVisuals();

  float mMin = 0.0f;
  float mMax = 1.0f;
  bool mWholeNumbers = false;
  float mValue = 0.0f;
  SliderDirection mDirection = SliderDirection::LeftToRight;
  bool mInteractable = true;
  Ref<LayoutRect> mFillRect;
  Ref<LayoutRect> mHandleRect;
  Event<float> mOnValueChanged;
  std::vector<EventBinding> mOnValueChangedBindings;
};

}  // namespace engine::ui
