/*
 * Ties the player components to the names that data files use, and makes their commands callable
 * by name from scene buttons. One function does both: it registers each class under a type-name
 * string, then lists the methods a button target may name.
 */
#include "game/player/GamePlayerTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Label.h"
#include "game/player/CarControllerInput.h"
#include "game/player/CarHaptics.h"
#include "game/player/FallOutGuard.h"
#include "game/player/GameController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerLookInput.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void RegisterGamePlayerTypes() {
  // The string is what data files refer to, so it has to stay as it is even if the C++ class is
  // renamed.
  engine::TypeRegistry::Register<CarControllerInput>("CarControllerInput");
  engine::TypeRegistry::Register<CarHaptics>("CarHaptics");
  engine::TypeRegistry::Register<FallOutGuard>("FallOutGuard");
  engine::TypeRegistry::Register<GameController>("GameController");
  engine::TypeRegistry::Register<PlayerController>("PlayerController");
  engine::TypeRegistry::Register<PlayerLookInput>("PlayerLookInput");

  // Button targets for scene data.
  ENGINE_METHOD(GameController, SetNextCar);
  ENGINE_METHOD(GameController, TryRestoreCar);
  ENGINE_METHOD(GameController, RestartScene);
  ENGINE_METHOD(GameController, ChangeTimeScale);
  // Listed under PlayerLookInput, the class that defines ChangeView, not under CarControllerInput.
  ENGINE_METHOD(PlayerLookInput, ChangeView);
  ENGINE_METHOD(CarControllerInput, NextGear);
  ENGINE_METHOD(CarControllerInput, PrevGear);
  ENGINE_METHOD(CarControllerInput, SwitchLights);
  ENGINE_METHOD(CarControllerInput, SwitchLeftTurnSignal);
  ENGINE_METHOD(CarControllerInput, SwitchRightTurnSignal);
  ENGINE_METHOD(CarControllerInput, SwitchAlarm);
  ENGINE_METHOD(CarControllerInput, ConnectTrailer);
  ENGINE_METHOD(CarControllerInput, ResetCar);
  ENGINE_METHOD(CarControllerInput, TryExitFromCar);
}

}  // namespace Rovan
