#pragma once
/*
 * The main menu's root behaviour: binds its scene buttons to scene loads,
 * shows or hides the main menu (Escape toggles it when CanHideMainMenu is
 * set), hides the split-screen panel at start and stores the gamepad choices
 * of the two players under "GamePadP1" and "GamePadP2".
 *
 * Escape with CanHideMainMenu: the menu toggles when the build holds at least
 * 2 scenes; with a single scene there is nothing to return to, so Escape
 * always hides it. The Android back button arrives as Escape.
 *
 * Gamepad drop-downs: choosing pad N (N > 0) for one player resets the other
 * player's drop-down to 0 when it shows N; the reset goes through the
 * drop-down's change notification, so the other player's choice is stored
 * and applied the same way. Choice 0 means "no gamepad". Before its first
 * frame the menu shows the stored choices in the drop-downs (without
 * notifying) and hands them to the driver input's statics.
 *
 * Cursor locking is left alone on mobile platforms.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/app/Screen.h"
#include "engine/ui/Dropdown.h"
#include "game/shell/ButtonScene.h"

namespace Rovan {

class Menu : public engine::Behaviour {
 public:
  static constexpr const char* cGamepadP1Key = "GamePadP1";
  static constexpr const char* cGamepadP2Key = "GamePadP2";

  std::vector<ButtonScene> ButtonScenes;
  bool CanHideMainMenu = false;
  engine::Ref<engine::SceneObject> MainParent;
  engine::Ref<engine::SceneObject> SplitScreenParent;
  engine::Ref<engine::ui::Dropdown> GamepadPlayer1;
  engine::Ref<engine::ui::Dropdown> GamepadPlayer2;
  engine::Ref<engine::SceneObject> HelpTextGO;
  engine::CursorLock CursorMode = engine::CursorLock::None;

  /// The stored choices (0 when absent).
  static int LastSelectedGamepadP1();
  static void SetLastSelectedGamepadP1(int value);
  static int LastSelectedGamepadP2();
  static void SetLastSelectedGamepadP2(int value);

  void OnChangeGamepadP1(int value);
  void OnChangeGamepadP2(int value);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("ButtonScenes", &Menu::ButtonScenes);
    b.Field("CanHideMainMenu", &Menu::CanHideMainMenu);
    b.Field("MainParent", &Menu::MainParent);
    b.Field("SplitScreenParent", &Menu::SplitScreenParent);
    b.Field("GamepadPlayer1", &Menu::GamepadPlayer1);
    b.Field("GamepadPlayer2", &Menu::GamepadPlayer2);
    b.Field("HelpTextGO", &Menu::HelpTextGO);
    b.Field("CursorMode", &Menu::CursorMode);
  }

 private:
  void SetCursorForMenu(bool visible);
};

}  // namespace Rovan
