#pragma once
/*
 * The contact rays of one wheel set, cheaper than one general ray query per
 * wheel: the broadphase is walked once per step for a box that holds every
 * ray of the set (Gather), and each ray then tests only the colliders found
 * there. A triangle mesh is tested through the triangles the set took from
 * the mesh's tree for a box around an earlier step's rays; they are taken again
 * only when a ray leaves that box or the mesh is rebuilt, so a rolling car
 * seldom walks the tree at all.
 *
 * The hits are those of PhysicsWorld::Raycast with triggers ignored, bit for
 * bit: the same colliders and triangles are tested in the order the general
 * query's tree walks visit them, through the same per-object and per-triangle
 * tests, so ties between equally near hits resolve alike. A ray that is not
 * inside the gathered box takes the general query.
 *
 * Used by SuspensionGroup inside the pre-step; anything else may use it too
 * (outside a step, Gather applies pending transform writes first, as the
 * queries do). Buffers keep their capacity: nothing is allocated per step once
 * the set has met the meshes it drives on.
 */
#include <cstddef>
#include <memory>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

class WheelRays {
 public:
  WheelRays();
  ~WheelRays();
  WheelRays(const WheelRays&) = delete;
  WheelRays& operator=(const WheelRays&) = delete;

  /// Once per step, before the rays: the colliders whose broadphase bounds meet the
  /// world box [lo, hi] (m), without `exclude`'s colliders and without triggers.
  void Gather(PhysicsWorld& world, const Vector3& lo, const Vector3& hi, const RigidBody* exclude);
  /// Nearest hit, as world.Raycast(origin, direction, out, maxDistance, mask,
  /// TriggerQuery::Ignore, exclude) would report it after the last Gather. When a
  /// mesh's kept triangles do not cover the ray, those within `keep` metres (>= 0)
  /// of the gathered box are taken.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, float keep,
               RaycastHit& out);
  /// Times triangles were taken from a mesh's tree (diagnostics, benchmarks).
  uint64_t TreeWalks() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
