/*
 * Ties the vehicle component classes to the text names under which the engine's type registry
 * holds them. Each call passes the class as a template argument and its name as a separate string,
 * so renaming a class leaves the registered name as it was.
 */
#include "game/vehicle/GameVehicleTypes.h"

#include "engine/core/ComponentType.h"
#include "game/vehicle/AerodynamicForce.h"
#include "game/vehicle/BikeController.h"
#include "game/vehicle/BikeWheel.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/ObjectGroundEntity.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "game/vehicle/SetCOMRB.h"
#include "game/vehicle/TerrainGroundEntity.h"
#include "game/vehicle/TrailerController.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {

// Keeps alphabetical order. A class added here also needs its header included above, and gets a
// line of its own even when it derives from a class already listed.
void RegisterGameVehicleTypes() {
  engine::TypeRegistry::Register<AerodynamicForce>("AerodynamicForce");
  engine::TypeRegistry::Register<BikeController>("BikeController");
  engine::TypeRegistry::Register<BikeWheel>("BikeWheel");
  engine::TypeRegistry::Register<CarController>("CarController");
  engine::TypeRegistry::Register<GroundDetection>("GroundDetection");
  engine::TypeRegistry::Register<ObjectGroundEntity>("ObjectGroundEntity");
  engine::TypeRegistry::Register<ScriptedCarControl>("ScriptedCarControl");
  engine::TypeRegistry::Register<SetCOMRB>("SetCOMRB");
  engine::TypeRegistry::Register<TerrainGroundEntity>("TerrainGroundEntity");
  engine::TypeRegistry::Register<TrailerController>("TrailerController");
  engine::TypeRegistry::Register<VehicleController>("VehicleController");
  engine::TypeRegistry::Register<Wheel>("Wheel");
}

}  // namespace Rovan
