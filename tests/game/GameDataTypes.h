#pragma once
// Every type the game's data files use: the settings name the car and rig
// templates, so any test that loads the settings must know all of them, or
// loading reports unknown components. The test links the libraries.
#include "engine/bridge/BridgeRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/core/GameCoreTypes.h"
#include "game/damage/GameDamageTypes.h"
#include "game/effects/GameEffectsTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/GameVehicleTypes.h"

namespace rovan_test {

inline void RegisterGameDataTypes() {
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterBridgeTypes();
  engine::ui::RegisterUiTypes();
  Rovan::RegisterGameCoreTypes();
  Rovan::RegisterGameDamageTypes();
  Rovan::RegisterGameVehicleTypes();
  Rovan::RegisterGameEffectsTypes();
  Rovan::RegisterGamePlayerTypes();
  Rovan::RegisterGameCameraTypes();
  Rovan::UI::RegisterGameUiTypes();
}

}  // namespace rovan_test
