#pragma once
/*
 * Registers the components that join two engine modules (MeshColliderSource)
 * with the type registry. The executable and scene tests call it once.
 */
namespace engine {
void RegisterBridgeTypes();
}  // namespace engine
