#pragma once
/*
 * Root of the on-screen controls in the mobile player rig: holds the control
 * schemes (AllControls, in cycling order), shows exactly one of them, cycles
 * them with SelectNextControl and remembers the choice in the persistent
 * integer "MobileControlsIndex" (default 0). It also wires the command
 * buttons to the rig's driver input and to the scene's GameController.
 *
 * Creation call: the object stays active only on a mobile platform (it
 * deactivates itself elsewhere, so the desktop never sees the panel); when it
 * is then active in the hierarchy, every scheme gets Init(UserInput), once.
 * Start call: PlayerController defaults to the nearest one among the
 * ancestors; the stored scheme is shown (a stored index outside the list is
 * reported, replaced by 0 and stored); the command buttons are wired; the
 * leave-car button is shown and wired only when the rig can leave the car at
 * that moment (it was entered on foot), otherwise hidden.
 *
 * SelectControl(i) activates scheme i and deactivates the others (which
 * releases whatever their buttons held) and shows the active scheme's
 * object name in CurrentControlText. An index outside the list shows none.
 *
 * Every command button is optional. Gear, light, signal, hazard, trailer,
 * reset and view go to UserInput; restore, restart and next car go to the
 * scene's GameController at the time of the click (nothing without one).
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/player/CarControllerInput.h"
#include "game/player/PlayerController.h"
#include "game/ui/BaseControls.h"

namespace Rovan::UI {

class MobileUI : public engine::Behaviour {
 public:
  static constexpr const char* cControlsIndexKey = "MobileControlsIndex";

  engine::Ref<CarControllerInput> UserInput;
  engine::Ref<Rovan::PlayerController> PlayerController;
  engine::Ref<engine::ui::Label> CurrentControlText;
  std::vector<engine::Ref<BaseControls>> AllControls;
  engine::Ref<engine::ui::Button> NextGearBtn;
  engine::Ref<engine::ui::Button> PrevGearBtn;
  engine::Ref<engine::ui::Button> SwitchLightsBtn;
  engine::Ref<engine::ui::Button> SwitchLeftTurnSignalBtn;
  engine::Ref<engine::ui::Button> SwitchRightTurnSignalBtn;
  engine::Ref<engine::ui::Button> SwitchAlarmBtn;
  engine::Ref<engine::ui::Button> ConnectTrailerBtn;
  engine::Ref<engine::ui::Button> ResetCarBtn;
  engine::Ref<engine::ui::Button> ChangeViewBtn;
  engine::Ref<engine::ui::Button> RestoreCarBtn;
  engine::Ref<engine::ui::Button> RestartSceneBtn;
  engine::Ref<engine::ui::Button> SetNextCarBtn;
  engine::Ref<engine::ui::Button> ExitFromCar;
  engine::Ref<engine::ui::Button> SelectNextControl;

  /// Index of the shown scheme in AllControls.
  int SelectedIndex() const { return mSelectedIndex; }

  void SelectControl(int index);
  /// Next scheme, wrapping to the first after the last; stored under "MobileControlsIndex".
  void OnSelectNextControl();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    using T = MobileUI;
    b.Field("UserInput", &T::UserInput);
    b.Field("PlayerController", &T::PlayerController);
    b.Field("CurrentControlText", &T::CurrentControlText);
    b.Field("AllControls", &T::AllControls);
    b.Field("NextGearBtn", &T::NextGearBtn);
    b.Field("PrevGearBtn", &T::PrevGearBtn);
    b.Field("SwitchLightsBtn", &T::SwitchLightsBtn);
    b.Field("SwitchLeftTurnSignalBtn", &T::SwitchLeftTurnSignalBtn);
    b.Field("SwitchRightTurnSignalBtn", &T::SwitchRightTurnSignalBtn);
    b.Field("SwitchAlarmBtn", &T::SwitchAlarmBtn);
    b.Field("ConnectTrailerBtn", &T::ConnectTrailerBtn);
    b.Field("ResetCarBtn", &T::ResetCarBtn);
    b.Field("ChangeViewBtn", &T::ChangeViewBtn);
    b.Field("RestoreCarBtn", &T::RestoreCarBtn);
    b.Field("RestartSceneBtn", &T::RestartSceneBtn);
    b.Field("SetNextCarBtn", &T::SetNextCarBtn);
    b.Field("ExitFromCar", &T::ExitFromCar);
    b.Field("SelectNextControl", &T::SelectNextControl);
  }

 private:
  void WireCommands();
  /// Every button this panel subscribed to, for the clean-up in OnDestroy.
  std::vector<engine::Ref<engine::ui::Button>> mWired;
  int mSelectedIndex = 0;
};

}  // namespace Rovan::UI
