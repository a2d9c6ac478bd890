/*
 * Registers the shell's component types by name, then the methods that scene data may use as
 * button and drop-down targets. A new component of this group needs an entry in the first list,
 * and in the second as well if a control is to call it.
 */
#include "game/shell/GameShellTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/MethodRegistry.h"
#include "game/shell/AIBekletCs.h"
#include "game/shell/AdsGate.h"
#include "game/shell/CarInfo.h"
#include "game/shell/CarSelection.h"
#include "game/shell/DevilReisSc.h"
#include "game/shell/GMYeni.h"
#include "game/shell/LevelManager.h"
#include "game/shell/Menu.h"
#include "game/shell/MenuInput.h"
#include "game/shell/MoveRB.h"
#include "game/shell/PausePanel.h"
#include "game/shell/ShellOptions.h"
#include "game/shell/SpeedSc.h"
#include "kits/ads/AdsKitTypes.h"

namespace Rovan {

void RegisterGameShellTypes() {
  // AdsGate refers to the kit's Interstitial, so the kit's types are registered along with the
  // shell's.
  engine::ads::RegisterAdsKitTypes();
  engine::TypeRegistry::Register<CarSelection>("CarSelection");
  engine::TypeRegistry::Register<GMYeni>("GMYeni");
  engine::TypeRegistry::Register<LevelManager>("LevelManager");
  engine::TypeRegistry::Register<AdsGate>("AdsGate");
  engine::TypeRegistry::Register<Menu>("Menu");
  engine::TypeRegistry::Register<SpeedSc>("SpeedSc");
  engine::TypeRegistry::Register<MoveRB>("MoveRB");
  engine::TypeRegistry::Register<AIBekletCs>("AIBekletCs");
  engine::TypeRegistry::Register<DevilReisSc>("DevilReisSc");
  // CarInfo lives in the Rovan namespace, but its registered name leaves the namespace out.
  engine::TypeRegistry::Register<CarInfo>("CarInfo");
  engine::TypeRegistry::Register<MenuInput>("MenuInput");
  engine::TypeRegistry::Register<PausePanel>("PausePanel");
  engine::TypeRegistry::Register<ShellOptions>("ShellOptions");

  // Button and drop-down targets for scene data.
  ENGINE_METHOD(CarSelection, rakamArttir);
  ENGINE_METHOD(CarSelection, rakamAzalt);
  // Unlike the next and previous targets, this one and SelectCar take an int, so the control has
  // to supply the step or the index.
  ENGINE_METHOD(CarSelection, ChangeCar);
  ENGINE_METHOD(CarSelection, SelectCar);
  ENGINE_METHOD(LevelManager, LevelGit);
  // Only methods called by controls are listed; AdsGate's OnStart, for example, is a life-cycle
  // call and needs no entry.
  ENGINE_METHOD(AdsGate, restartWithsAdsMethods);
  ENGINE_METHOD(AdsGate, menuWithAdsMethod);
  ENGINE_METHOD(Menu, OnChangeGamepadP1);
  ENGINE_METHOD(Menu, OnChangeGamepadP2);
  ENGINE_METHOD(SpeedSc, SpeedUP);
  ENGINE_METHOD(SpeedSc, SpeedDown);
  ENGINE_METHOD(MenuInput, ToggleSettings);
  ENGINE_METHOD(MenuInput, ToggleGamepads);
  ENGINE_METHOD(PausePanel, Pause);
  ENGINE_METHOD(PausePanel, Resume);
  ENGINE_METHOD(PausePanel, RestartLevel);
  ENGINE_METHOD(PausePanel, OpenReplay);
  ENGINE_METHOD(PausePanel, CloseReplay);
  ENGINE_METHOD(PausePanel, SaveReplay);
}

}  // namespace Rovan
