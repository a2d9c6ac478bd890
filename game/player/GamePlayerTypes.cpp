#include "game/player/GamePlayerTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/Label.h"
#include "game/player/CarControllerInput.h"
#include "game/player/GameController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerLookInput.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void RegisterGamePlayerTypes() {
  engine::TypeRegistry::Register<CarControllerInput>("CarControllerInput");
  engine::TypeRegistry::Register<GameController>("GameController");
  engine::TypeRegistry::Register<PlayerController>("PlayerController");
  engine::TypeRegistry::Register<PlayerLookInput>("PlayerLookInput");
}

}  // namespace Rovan
