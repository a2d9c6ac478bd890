/*
 * Gives every contact point the same authored ground type, looked up afresh per call.
 */
#include "game/vehicle/ObjectGroundEntity.h"

#include "game/vehicle/GroundDetection.h"

namespace Rovan {

const std::shared_ptr<const GroundConfig>& ObjectGroundEntity::GetGroundConfig(const engine::Vector3&) {
  return GroundDetection::GetGroundConfig(GroundType);
}

}  // namespace Rovan
