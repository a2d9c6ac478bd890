#pragma once
/*
 * A push button: click listeners and state tints for its target graphic.
 *
 * A click fires when a pointer that went down on the button comes up over it,
 * while the button is interactable, enabled and active; listeners run in the
 * order they were added. Enter, exit, down and up are virtual so that control
 * scripts can extend them; an override calls the Button version first, which
 * updates the hover and press counts and the tint, then adds its own
 * behaviour:
 *
 *   void OnPointerDown(const PointerEvent& e) override {
 *     Button::OnPointerDown(e);
 *     // ... react
 *   }
 *
 * OnDisable (also virtual, base first) drops every hover and press, because a
 * deactivated button hears no further pointer calls: a subclass that holds
 * something while pressed releases it there.
 *
 * A non-interactable button still receives the pointer calls (so subclasses
 * can decide), but shows the disabled tint, never counts as pressed and never
 * clicks.
 */
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;

class Button : public Behaviour,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
 public:
  /// Click listeners, called in the order they were added, after the calls
  /// authored in the data ("OnClick", see EventBinding).
  Event<>& OnClick() { return mOnClick; }
  std::vector<EventBinding>& OnClickBindings() { return mOnClickBindings; }

  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on);
  /// At least one pointer is down on the button (interactable only).
  bool IsPressed() const { return mInteractable && mPressCount > 0; }
  /// At least one pointer is over the button.
  bool IsHighlighted() const { return mHoverCount > 0; }
  int PressCount() const { return mPressCount; }

  /// The graphic the state tints go to (the Graphic on this object unless set).
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g) { mTargetGraphic.Reset(g); }

  /// Invokes the click listeners as a pointer click would (when interactable and active).
  void Press();

  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Interactable", &Button::mInteractable);
    b.Field("TargetGraphic", &Button::mTargetGraphic);
    b.Field("NormalColor", &Button::mNormalColor);
    b.Field("HighlightedColor", &Button::mHighlightedColor);
    b.Field("PressedColor", &Button::mPressedColor);
    b.Field("DisabledColor", &Button::mDisabledColor);
    b.Field("OnClick", &Button::mOnClickBindings);
  }

 protected:
  /// Writes the tint for the current state into the target graphic.
  void ApplyTint();

 private:
  Event<> mOnClick;
  std::vector<EventBinding> mOnClickBindings;
  Ref<Graphic> mTargetGraphic;
  bool mInteractable = true;
  int mHoverCount = 0;
  int mPressCount = 0;
  Color mNormalColor = Color::cWhite;
  Color mHighlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color mPressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color mDisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace engine::ui
