#pragma once
/*
 * The press-and-hold button of the on-screen driving controls (throttle,
 * brake, steer, hand brake, boost): a toolkit Button that also tells whether a
 * pointer is over it and whether it is held, and raises an event for each
 * transition. The control schemes subscribe in their Init.
 *
 * Each handler runs the Button's own handling (hover and press counts, tint)
 * first. Several fingers may rest on one button: the state goes on with the
 * first pointer and off with the last, so a second finger brushing across a
 * held throttle does not release it. With one finger this is exactly one
 * event per enter, exit, down and up.
 *
 * Disabling the button (its scheme is hidden, the rig is unbound) releases
 * what it holds: if pressed, Pressed clears and OnPointerUpAction is raised;
 * then if a pointer was over it, PointerEnter clears and OnPointerExitAction
 * is raised. The event system sends nothing to an inactive button, so without
 * this a hidden scheme would keep the car on the throttle.
 */
#include "engine/core/Event.h"
#include "engine/ui/Button.h"

namespace Rovan::UI {

class ButtonCustom : public engine::ui::Button {
 public:
  /// True while a pointer is over the button.
  bool PointerEnter() const { return mPointerEnter; }
  /// True while the button is held down.
  bool Pressed() const { return mPressed; }

  engine::Event<> OnPointerEnterAction;
  engine::Event<> OnPointerExitAction;
  engine::Event<> OnPointerDownAction;
  engine::Event<> OnPointerUpAction;

  void OnPointerEnter(const engine::ui::PointerEvent& e) override;
  void OnPointerExit(const engine::ui::PointerEvent& e) override;
  void OnPointerDown(const engine::ui::PointerEvent& e) override;
  void OnPointerUp(const engine::ui::PointerEvent& e) override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    engine::ui::Button::Reflect(b);
  }

 private:
  bool mPointerEnter = false;
  bool mPressed = false;
};

}  // namespace Rovan::UI
