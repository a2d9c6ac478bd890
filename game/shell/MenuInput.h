#pragma once
/*
 * Keyboard and gamepad control of the menu (mouse and touch use the buttons
 * themselves): Left / Right (arrows, A / D, D-pad, left stick) press the
 * previous / next car buttons, Return or a gamepad's A or Start presses
 * Play, S or a gamepad's Y opens and closes the settings panel, and Escape
 * or B closes an open settings or gamepad panel. Each goes through the
 * button's click, so it does exactly what a click does. Inactive buttons are
 * not pressed.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Rovan {

class MenuInput : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Button> PrevBtn;
  engine::Ref<engine::ui::Button> NextBtn;
  engine::Ref<engine::ui::Button> PlayBtn;
  engine::Ref<engine::SceneObject> SettingsPanel;
  engine::Ref<engine::SceneObject> GamepadPanel;

  /// Opens the settings panel if closed, else closes it (and the gamepad panel).
  void ToggleSettings();
  /// Shows or hides the gamepad choices panel.
  void ToggleGamepads();

  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("PrevBtn", &MenuInput::PrevBtn);
    b.Field("NextBtn", &MenuInput::NextBtn);
    b.Field("PlayBtn", &MenuInput::PlayBtn);
    b.Field("SettingsPanel", &MenuInput::SettingsPanel);
    b.Field("GamepadPanel", &MenuInput::GamepadPanel);
  }

 private:
  float mStickHeld = 0.0f;  ///< sign of the stick's last push, so one push steps once
};

}  // namespace Rovan
