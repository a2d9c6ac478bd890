#include "game/vehicle/GameVehicleTypes.h"

#include "engine/core/ComponentType.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/ObjectGroundEntity.h"
#include "game/vehicle/TerrainGroundEntity.h"

namespace Rovan {

void RegisterGameVehicleTypes() {
  engine::TypeRegistry::Register<GroundDetection>("GroundDetection");
  engine::TypeRegistry::Register<ObjectGroundEntity>("ObjectGroundEntity");
  engine::TypeRegistry::Register<TerrainGroundEntity>("TerrainGroundEntity");
}

}  // namespace Rovan
