#pragma once
/*
 * One deformable mesh of a vehicle, as the damage controller keeps it: the
 * object whose space its vertices live in, the working copy of its vertex
 * positions that impacts edit, and where the result is committed once per
 * damage pass (the object's own render-mesh instance, and the mesh collider
 * that must follow the dents). Built at the controller's start-up.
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

namespace Rovan {

struct DamageMeshData {
  /// The mesh's object: the space of Verts.
  engine::Ref<engine::Transform> Transform;
  /// Collider rebuilt from the dented vertices; empty when none.
  engine::Ref<engine::MeshCollider> Collider;
  /// A vertex moved in the current pass; cleared at commit.
  bool Damaged = false;
  /// Working copy of the vertex positions (object space, m).
  std::vector<engine::Vector3> Verts;
  /// The object's own render-mesh instance receiving Verts; empty for a collider-only mesh.
  engine::Ref<engine::Mesh> Mesh;
  /// The vehicle's own physics copy of the mesh, given to Collider at the
  /// first damaged commit (at start-up already, when the collider shares the
  /// visual mesh); null without a collider.
  std::shared_ptr<engine::PhysicsMeshSource> ColliderMesh;
  /// Local box of Verts at the last commit: the quick rejection test of an impact.
  engine::Bounds LocalBounds;
  /// The visual mesh's triangles per vertex (empty for a collider-only mesh):
  /// a commit recomputes the normals of the vertices a pass moved and of their
  /// triangles' other corners only.
  engine::MeshData::VertexTriangles Adjacency;
  /// Vertices moved in the current pass, each once (capacity: every vertex).
  std::vector<uint32_t> Moved;
  /// Vertices whose normals the commit recomputes (capacity: every vertex).
  std::vector<uint32_t> Affected;
  /// Per vertex: the pass that last put it into Moved, and into Affected.
  std::vector<uint32_t> MovedPass, AffectedPass;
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
