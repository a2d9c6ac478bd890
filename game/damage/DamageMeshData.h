#pragma once
/*
 * One deformable mesh of a vehicle, as the damage controller keeps it: the
 * object whose space its vertices live in, the working copy of its vertex
 * positions that impacts edit, and where the result is committed once per
 * damage pass (the object's own render-mesh instance, and the mesh collider
 * that must follow the dents). Built at the controller's start-up.
 *
 * Copy on first dent: until an impact first reaches one of its vertices the
 * mesh reads the shared positions (the template's render mesh or collider
 * mesh) and holds no copy of its own: Verts, Mesh, ColliderMesh and the pass
 * lists are empty. The first dent makes them all once; a fleet of cars from
 * one template therefore shares one body mesh until they crash. The
 * vertex-triangle table belongs to the mesh's topology, which a dent never
 * changes: start-up takes the shared mesh's (built once for the whole fleet).
 */
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"

namespace Rovan {

struct DamageMeshData {
  /// The mesh's object: the space of Verts.
  engine::Ref<engine::Transform> Transform;
  /// Collider rebuilt from the dented vertices; empty when none.
  engine::Ref<engine::MeshCollider> Collider;
  /// A vertex moved since the last commit; cleared at commit.
  bool Damaged = false;
  /// A vertex moved by the dents of the pass being worked on: its reach
  /// bounds are taken again when that pass is done.
  bool PassDamaged = false;
  /// Sum of the move bounds of the dents queued since LocalBounds was taken,
  /// and of those among them already done (taken off when their pass is).
  double WaitingReach = 0.0, DoneReach = 0.0;
  /// Working copy of the vertex positions (object space, m); empty until the first dent.
  std::vector<engine::Vector3> Verts;
  /// The render mesh component whose instance the first dent makes; empty for a collider-only mesh.
  engine::Ref<engine::MeshFilter> Filter;
  /// The shared positions read before the first dent: the render mesh's
  /// data, or (collider-only) the collider's shared mesh.
  std::shared_ptr<const engine::MeshData> SharedData;
  std::shared_ptr<const engine::PhysicsMeshSource> SharedCollider;
  /// The object's own render-mesh instance receiving Verts; empty until the
  /// first dent and for a collider-only mesh.
  engine::Ref<engine::Mesh> Mesh;
  /// The vehicle's own physics copy of the mesh, made at the first dent and
  /// given to Collider at that pass's commit; null before and without a collider.
  std::shared_ptr<engine::PhysicsMeshSource> ColliderMesh;
  /// Local box of Verts when the last pass's dents were done: the quick rejection test of an impact.
  engine::Bounds LocalBounds;
  /// The visual mesh's triangles per vertex, shared with the template's mesh
  /// and its other copies (null for a collider-only mesh): a commit recomputes
  /// the normals of the vertices a pass moved and of their triangles' other
  /// corners only.
  std::shared_ptr<const engine::MeshData::VertexTriangles> Adjacency;
  /// Vertices moved since the last commit, each once (capacity: every vertex).
  std::vector<uint32_t> Moved;
  /// Vertices whose normals the commit recomputes (capacity: every vertex).
  std::vector<uint32_t> Affected;
  /// Per vertex: the commit that last put it into Moved, and into Affected.
  std::vector<uint32_t> MovedPass, AffectedPass;

  /// True once the first dent made the copies.
  bool Owned() const { return !Verts.empty(); }
  /// The vertex positions the mesh has now: its own copy, else the shared ones.
  std::span<const engine::Vector3> Positions() const {
    if (Owned()) return Verts;
    if (SharedData) return SharedData->Positions();
    if (SharedCollider) return SharedCollider->positions;
    return {};
  }
};

/// Local box of the points; a zero box at the origin for none.
inline engine::Bounds VertexBounds(std::span<const engine::Vector3> points) {
  if (points.empty()) return engine::Bounds();
  engine::Vector3 lo = points[0], hi = points[0];
  for (const engine::Vector3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return engine::Bounds::FromMinMax(lo, hi);
}

}  // namespace Rovan
