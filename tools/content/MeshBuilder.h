#pragma once
/*
 * Accumulates vertices and triangles for the content generators and turns
 * them into a MeshData. Also the small mesh operations the generators share:
 * rigid transforms, mirroring, merging, and thickening an open surface into
 * a closed shell.
 *
 * Winding is the renderer's: a triangle (a, b, c) faces the side that
 * cross(b - a, c - a) points to. AddQuad(a, b, c, d) makes (a, b, c) and
 * (a, c, d), so a quad listed clockwise as seen from its front stays front-facing.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine::content {

class MeshBuilder {
 public:
  uint32_t AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  /// Later triangles go into a new submesh (a new material slot).
  void BeginSubMesh();

  uint32_t VertexCount() const { return static_cast<uint32_t>(mPositions.size()); }
  const Vector3& Position(uint32_t i) const { return mPositions[i]; }

  /// Appends every vertex and triangle of a mesh (all its submeshes into the current one).
  void Append(const MeshData& mesh);

  /// The mesh with bounds computed; normals recomputed from the triangles when asked
  /// (smooth across shared vertices, hard across split ones).
  MeshData Build(std::string name, bool recalculateNormals = false) const;

 private:
  std::vector<Vector3> mPositions;
  std::vector<Vector3> mNormals;
  std::vector<Vector2> mUvs;
  std::vector<std::vector<uint32_t>> mSubMeshes{1};
};

/// Positions through the matrix, normals through its inverse transpose
/// (renormalised); a mirroring matrix (negative determinant) also reverses every
/// triangle so fronts stay outside.
void TransformMesh(MeshData& mesh, const Matrix4& matrix);
/// x -> -x with the winding kept outward: the left-side twin of a right-side part.
void MirrorX(MeshData& mesh);

/// A closed slab made from an open surface: the surface pushed out by
/// outerOffset along its vertex normals (front faces out), a copy at
/// innerOffset facing the other way, and a wall along every boundary edge.
/// Panels, glass and lenses are built this way from a patch of the body.
/// The surface must be consistently wound; the result is watertight.
MeshData Thicken(const MeshData& surface, float outerOffset, float innerOffset, std::string name);

/// Unit vector, or fallback when v has no direction.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback);

}  // namespace engine::content
