#pragma once
/*
 * Switch for the exact ray-vs-box path of PhysicsWorld's ray queries.
 * On (the default), box colliders, alone or inside a body's compound, are hit by
 * a slab test in the box's frame; off, every shape goes through Bullet's general
 * iterative convex cast. Tests turn it off to compare the two paths; nothing
 * else should need to. Process-wide, not thread-safe to flip during queries.
 */

namespace engine {

void SetExactBoxRays(bool on);
bool ExactBoxRays();

}  // namespace engine
