/*
 * Sets up the menu in two steps and then waits for Escape: creation decides whether the menu and
 * cursor are visible and hooks the scene buttons, and start hands the stored pad choices to
 * CarControllerInput and the drop-downs. The choices are read and written through the current
 * runtime's preferences, so the static accessors need no Menu instance. A pad change is stored,
 * applied and then checked against the other player's drop-down.
 */
#include "game/shell/Menu.h"

#include <string>

#include "engine/app/Application.h"
#include "engine/app/Screen.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/player/CarControllerInput.h"

namespace Rovan {

namespace {
engine::Prefs* CurrentPrefs() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? &runtime->GetPrefs() : nullptr;
}
// Without a current runtime this gives 0, the same as for a key that was never stored.
int ReadPref(const char* key) {
  const engine::Prefs* prefs = CurrentPrefs();
  return prefs ? prefs->GetInt(key, 0) : 0;
}
void WritePref(const char* key, int value) {
  if (engine::Prefs* prefs = CurrentPrefs()) prefs->SetInt(key, value);
}
}  // namespace

int Menu::LastSelectedGamepadP1() { return ReadPref(cGamepadP1Key); }
void Menu::SetLastSelectedGamepadP1(int value) { WritePref(cGamepadP1Key, value); }
int Menu::LastSelectedGamepadP2() { return ReadPref(cGamepadP2Key); }
void Menu::SetLastSelectedGamepadP2(int value) { WritePref(cGamepadP2Key, value); }

void Menu::SetCursorForMenu(bool visible) {
  if (engine::Application::IsMobilePlatform()) return;
  engine::Cursor::SetLockMode(visible ? engine::CursorLock::None : CursorMode);
}

void Menu::OnCreate() {
  // A menu that can be hidden starts hidden, and one that cannot starts shown; the cursor follows
  // the same flag.
  if (engine::SceneObject* main = MainParent.Live()) main->SetActive(!CanHideMainMenu);
  SetCursorForMenu(!CanHideMainMenu);
  for (const ButtonScene& entry : ButtonScenes) {
    engine::ui::Button* button = entry.Btn.Live();
    if (!button) continue;
    // The name is copied into the handler, so a click does not depend on the entry staying in
    // ButtonScenes. Passing this as the owner lets OnDestroy remove the handler.
    const std::string scene = entry.Scene.SceneName;
    button->OnClick().Add([this, scene]() { GetRuntime().LoadScene(scene); }, this);
  }
  if (engine::Application::IsMobilePlatform()) {
    if (engine::SceneObject* help = HelpTextGO.Live()) help->SetActive(false);
  }
}

void Menu::OnDestroy() {
  // The handlers hold this, so a button that outlives the menu must not keep them.
  for (const ButtonScene& entry : ButtonScenes)
    if (engine::ui::Button* button = entry.Btn.Live()) button->OnClick().RemoveAll(this);
}

void Menu::OnStart() {
  if (engine::SceneObject* split = SplitScreenParent.Live()) split->SetActive(false);
  // The drop-downs show the stored choices, which hold for this run too.
  CarControllerInput::GamepadP1no = LastSelectedGamepadP1();
  CarControllerInput::GamepadP2no = LastSelectedGamepadP2();
  if (engine::ui::Dropdown* p1 = GamepadPlayer1.Live()) p1->SetValueWithoutNotify(CarControllerInput::GamepadP1no);
  if (engine::ui::Dropdown* p2 = GamepadPlayer2.Live()) p2->SetValueWithoutNotify(CarControllerInput::GamepadP2no);
}

void Menu::OnUpdate() {
  if (!CanHideMainMenu) return;
  if (!engine::Input::Of(GetRuntime()).GetKeyDown(engine::KeyCode::Escape)) return;
  engine::SceneObject* main = MainParent.Live();
  const bool wasVisible = main && main->ActiveSelf();
  // With one scene in the build there is no other scene the menu could give
  // way to, so Escape can only hide it.
  const bool visible = GetRuntime().BuildCount() >= 2 ? !wasVisible : false;
  if (main) main->SetActive(visible);
  SetCursorForMenu(visible);
}

void Menu::OnChangeGamepadP1(int value) {
  SetLastSelectedGamepadP1(value);
  CarControllerInput::GamepadP1no = value;
  // Both players may hold 0, so it never resets the other side. This also ends the exchange: if P1
  // picks 2 while P2 shows 2, P2 is set to 0 and its handler returns at the same check.
  if (value == 0) return;
  if (engine::ui::Dropdown* other = GamepadPlayer2.Live(); other && other->Value() == value) other->SetValue(0);
}

void Menu::OnChangeGamepadP2(int value) {
  SetLastSelectedGamepadP2(value);
  CarControllerInput::GamepadP2no = value;
  if (value == 0) return;
  if (engine::ui::Dropdown* other = GamepadPlayer1.Live(); other && other->Value() == value) other->SetValue(0);
}

}  // namespace Rovan
