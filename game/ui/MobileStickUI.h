#pragma once
/*
 * An on-screen stick: a finger drags the knob (StickIcon) within MaxRadius
 * layout units of its rest point; each axis ignores the first DeadZone units
 * and the output is the rest divided by MaxRadius + DeadZone, so a full
 * deflection along one axis reads 170 / 230 = 0.74 with the defaults. The
 * on-foot character's input reads InputValue while IsPressed.
 *
 * Drag begin presses it, each drag adds the pointer's movement, drag end (or
 * disabling the stick) releases it and reads zero again; drag end also puts
 * the knob back at rest, disabling leaves it where it was.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/PointerEvents.h"

namespace Rovan::UI {

class MobileStickUI : public engine::Behaviour,
                      public engine::ui::BeginDragHandler,
                      public engine::ui::DragHandler,
                      public engine::ui::EndDragHandler {
 public:
  /// The movable knob.
  engine::Ref<engine::ui::Image> StickIcon;
  /// Largest knob offset (layout units).
  float MaxRadius = 200.0f;
  /// Offset ignored on each axis (layout units).
  float DeadZone = 30.0f;

  const engine::Vector2& InputValue() const { return mInputValue; }
  bool IsPressed() const { return mIsPressed; }
  const engine::Vector2& StickPos() const { return mStickPos; }

  void OnStart() override;
  void OnDisable() override;
  void OnBeginDrag(const engine::ui::PointerEvent& e) override;
  void OnDrag(const engine::ui::PointerEvent& e) override;
  void OnEndDrag(const engine::ui::PointerEvent& e) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("StickIcon", &MobileStickUI::StickIcon);
    b.Field("MaxRadius", &MobileStickUI::MaxRadius);
    b.Field("DeadZone", &MobileStickUI::DeadZone);
  }

 private:
  void SetKnob(const engine::Vector2& position);

  engine::Vector2 mStickPos{0.0f};
  engine::Vector2 mInputValue{0.0f};
  bool mIsPressed = false;
  engine::Ref<engine::ui::LayoutRect> StickImageRectTR;
};

}  // namespace Rovan::UI
