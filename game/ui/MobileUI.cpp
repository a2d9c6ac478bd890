/*
 * Initialises the control schemes, restores the stored choice and connects buttons to their
 * commands. The start call validates the index before SelectControl uses it, then wires the
 * commands. Commands are held in tables of button and member function pointer, so one loop
 * subscribes a whole group. Each subscribed button also goes into mWired, which the destroy call
 * walks to unsubscribe.
 */
#include "game/ui/MobileUI.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/player/GameController.h"

namespace Rovan::UI {

void MobileUI::OnCreate() {
  Owner().SetActive(engine::Application::IsMobilePlatform());
  // An inactive ancestor also ends the call here, even on a mobile platform, and the schemes then
  // get no Init from this method.
  if (!Owner().ActiveInHierarchy()) return;
  for (const engine::Ref<BaseControls>& scheme : AllControls) {
    if (BaseControls* s = scheme.Live()) s->Init(UserInput.Live());
  }
}

void MobileUI::OnStart() {
  // A reference assigned beforehand wins; the ancestor search, which includes inactive objects,
  // only fills an empty one.
  if (!PlayerController) {
    PlayerController.Reset(Owner().GetComponentInParent<Rovan::PlayerController>(engine::Inactive::Include));
  }
  if (engine::ui::Button* cycle = SelectNextControl.Live()) {
    cycle->OnClick().Add(this, &MobileUI::OnSelectNextControl);
    mWired.emplace_back(cycle);
  }
  engine::Prefs& prefs = GetRuntime().GetPrefs();
  mSelectedIndex = prefs.GetInt(cControlsIndexKey, 0);
  const int count = static_cast<int>(AllControls.size());
  // With an empty list there is no valid index to fall back to, so the stored value is left
  // untouched.
  if (count > 0 && (mSelectedIndex < 0 || mSelectedIndex >= count)) {
    // The scheme list got shorter, or the file was edited: a player must
    // never be left without controls while the label names a scheme.
    engine::Log::Error("MobileUI {0}: stored \"{1}\" {2} is outside the {3} control schemes; showing scheme 0",
                       Owner().Name(), cControlsIndexKey, mSelectedIndex, count);
    mSelectedIndex = 0;
    prefs.SetInt(cControlsIndexKey, 0);
  }
  SelectControl(mSelectedIndex);
  WireCommands();
}

void MobileUI::OnDestroy() {
  for (const engine::Ref<engine::ui::Button>& b : mWired) {
    if (engine::ui::Button* button = b.Get()) button->OnClick().RemoveAll(this);
  }
  mWired.clear();
}

// Walks the whole list instead of switching only the old and new entries, so it needs no knowledge
// of what was shown before. Dead references are skipped, and the label changes only if the chosen
// scheme really is active in the hierarchy; otherwise it keeps its previous text.
void MobileUI::SelectControl(int index) {
  for (int i = 0; i < static_cast<int>(AllControls.size()); ++i) {
    BaseControls* scheme = AllControls[i].Live();
    if (!scheme) continue;
    scheme->Owner().SetActive(i == index);
    if (scheme->Owner().ActiveInHierarchy()) {
      if (engine::ui::Label* text = CurrentControlText.Live()) text->SetText(scheme->Owner().Name());
    }
  }
}

void MobileUI::OnSelectNextControl() {
  // With 3 schemes, index 2 gives 3 % 3 = 0, and -3 gives -2 % 3 = -2, then (-2 + 3) % 3 = 1. The
  // count check avoids a modulo by zero.
  const int count = static_cast<int>(AllControls.size());
  // Wrapped into [0, count - 1]; a stored index below zero wraps as well.
  mSelectedIndex = count > 0 ? ((mSelectedIndex + 1) % count + count) % count : 0;
  GetRuntime().GetPrefs().SetInt(cControlsIndexKey, mSelectedIndex);
  SelectControl(mSelectedIndex);
}

void MobileUI::WireCommands() {
  using Command = void (CarControllerInput::*)();
  // Points at the panel's own reference member, so the table is only used while this call runs.
  struct InputCommand {
    engine::Ref<engine::ui::Button>* button;
    Command command;
  };
  const InputCommand inputCommands[] = {
      {&NextGearBtn, &CarControllerInput::NextGear},
      {&PrevGearBtn, &CarControllerInput::PrevGear},
      {&SwitchLightsBtn, &CarControllerInput::SwitchLights},
      {&SwitchLeftTurnSignalBtn, &CarControllerInput::SwitchLeftTurnSignal},
      {&SwitchRightTurnSignalBtn, &CarControllerInput::SwitchRightTurnSignal},
      {&SwitchAlarmBtn, &CarControllerInput::SwitchAlarm},
      {&ConnectTrailerBtn, &CarControllerInput::ConnectTrailer},
      {&ResetCarBtn, &CarControllerInput::ResetCar},
      {&ChangeViewBtn, &CarControllerInput::ChangeView},
  };
  for (const InputCommand& c : inputCommands) {
    engine::ui::Button* button = c.button->Live();
    if (!button) continue;
    // The lambda holds its own copy of the UserInput reference and resolves it per click: a dead
    // input makes the click do nothing, and assigning UserInput later does not affect buttons
    // already wired. Passing this as the second argument ties the listener to the panel for
    // RemoveAll(this).
    button->OnClick().Add([in = UserInput, command = c.command] {
      if (CarControllerInput* input = in.Live()) (input->*command)();
    }, this);
    mWired.emplace_back(button);
  }

  using GameCommand = void (GameController::*)();
  struct SceneCommand {
    engine::Ref<engine::ui::Button>* button;
    GameCommand command;
  };
  const SceneCommand sceneCommands[] = {
      {&RestoreCarBtn, &GameController::TryRestoreCar},
      {&RestartSceneBtn, &GameController::RestartScene},
      {&SetNextCarBtn, &GameController::SetNextCar},
  };
  for (const SceneCommand& c : sceneCommands) {
    engine::ui::Button* button = c.button->Live();
    if (!button) continue;
    button->OnClick().Add([command = c.command] {
      if (GameController* game = GameController::Instance().Live()) (game->*command)();
    }, this);
    mWired.emplace_back(button);
  }

  if (engine::ui::Button* exit = ExitFromCar.Live()) {
    Rovan::PlayerController* rig = PlayerController.Live();
    const bool canExit = rig && rig->CanExitFromCar();
    exit->Owner().SetActive(canExit);
    if (canExit) {
      // Captures the reference, not the raw rig pointer above, so the rig is checked again when
      // the click arrives.
      exit->OnClick().Add([rig = PlayerController] {
        if (Rovan::PlayerController* r = rig.Live()) r->ExitFromCar();
      }, this);
      mWired.emplace_back(exit);
    }
  }
}

}  // namespace Rovan::UI
