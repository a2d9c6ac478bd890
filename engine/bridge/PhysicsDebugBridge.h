#pragma once
/*
 * Physics debug drawing through the renderer: the physics world's shapes,
 * contacts and joints become debug lines of every rendered frame. Debug lines
 * exist only in builds with debug tools (ROVAN_DEBUG_TOOLS); elsewhere this
 * draws nothing.
 */
#include <cstdint>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Runtime;

/// Draws the runtime's physics world (the DebugDraw... bits of PhysicsWorld) on every frame.
void EnablePhysicsDebugDraw(Runtime& runtime, uint32_t bits = DebugDrawShapes | DebugDrawContacts);

}  // namespace engine
