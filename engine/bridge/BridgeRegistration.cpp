/*
 * Makes MeshColliderSource known to the type registry under its scene-file name.
 */
#include "engine/bridge/BridgeRegistration.h"

#include "engine/bridge/MeshColliderSource.h"
#include "engine/core/ComponentType.h"

namespace engine {

void RegisterBridgeTypes() { TypeRegistry::Register<MeshColliderSource>("MeshColliderSource"); }

}  // namespace engine
