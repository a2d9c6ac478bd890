#pragma once
/*
 * The on-foot character's input: walking (strafe, forward) and looking (yaw,
 * pitch in degrees this frame) from the named axes, or from the on-screen
 * sticks while they are held; the enter key (F), gamepad button 3 (Y) or the
 * on-screen enter button raises OnEntrerInCar. The on-screen controls
 * (PfrentForUI) are shown only on a mobile platform.
 *
 * Each frame, in order: the enter edge, MoveInput, ViewInput. While the look
 * stick is held or any finger touches the screen, ViewInput is the look
 * stick's value x MobileViewMultiplier (degrees per frame: 7.4 at full
 * deflection with the defaults); otherwise the look axes unscaled.
 */
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyCode.h"

namespace Rovan {

namespace UI {
class ButtonCustom;
class MobileStickUI;
}  // namespace UI

class CharacterInput : public engine::Behaviour {
 public:
  std::string HorizontalMoveAxis = "Horizontal";
  std::string VerticalMoveAxis = "Vertical";
  std::string HorizontalViewAxis = "Mouse X";
  std::string VerticalViewAxis = "Mouse Y";
  engine::KeyCode EnterExitKeyboardKey = engine::KeyCode::F;
  engine::KeyCode EnterExitGamepadKey = engine::KeyCode::JoystickButton3;
  /// Root of the on-screen controls; shown only on mobile platforms.
  engine::Ref<engine::SceneObject> PfrentForUI;
  engine::Ref<UI::MobileStickUI> MoveStick;
  engine::Ref<UI::MobileStickUI> ViewStick;
  /// Look-stick value to degrees per frame.
  float MobileViewMultiplier = 10.0f;
  engine::Ref<UI::ButtonCustom> EntrerInCarBtn;

  /// The enter key, gamepad button or on-screen button went down.
  engine::Event<> OnEntrerInCar;

  /// x strafe, y forward, -1..1.
  const engine::Vector2& MoveInput() const { return mMoveInput; }
  /// Look change this frame, degrees (x yaw, y pitch).
  const engine::Vector2& ViewInput() const { return mViewInput; }

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("HorizontalMoveAxis", &CharacterInput::HorizontalMoveAxis);
    b.Field("VerticalMoveAxis", &CharacterInput::VerticalMoveAxis);
    b.Field("HorizontalViewAxis", &CharacterInput::HorizontalViewAxis);
    b.Field("VerticalViewAxis", &CharacterInput::VerticalViewAxis);
    b.Field("EnterExitKeyboardKey", &CharacterInput::EnterExitKeyboardKey);
    b.Field("EnterExitGamepadKey", &CharacterInput::EnterExitGamepadKey);
    b.Field("PfrentForUI", &CharacterInput::PfrentForUI);
    b.Field("MoveStick", &CharacterInput::MoveStick);
    b.Field("ViewStick", &CharacterInput::ViewStick);
    b.Field("MobileViewMultiplier", &CharacterInput::MobileViewMultiplier);
    b.Field("EntrerInCarBtn", &CharacterInput::EntrerInCarBtn);
  }

 private:
  engine::Vector2 mMoveInput{0.0f};
  engine::Vector2 mViewInput{0.0f};
};

}  // namespace Rovan
