#pragma once
/*
 * Registers the physics component types under the names data files use.
 * Called once at start-up by the app (and by tests that load scene files).
 */
namespace engine {
void RegisterPhysicsTypes();
}
