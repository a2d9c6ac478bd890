#include "game/player/GamePlayerTypes.h"

#include "engine/core/ComponentType.h"
#include "game/player/PlayerLookInput.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void RegisterGamePlayerTypes() { engine::TypeRegistry::Register<PlayerLookInput>("PlayerLookInput"); }

}  // namespace Rovan
