#pragma once
/*
 * A CPU-side triangle mesh: the plain data a renderer draws.
 *
 * Owned by whoever builds or deforms it (generators, the mesh component layer,
 * the damage code) and shared with a backend through a MeshHandle. Every
 * mutation bumps Version(); a backend compares it with the version it last
 * uploaded and re-uploads before the next draw. Rewriting positions with an
 * unchanged vertex count keeps every buffer's size, so the GPU side updates in
 * place without reallocating.
 *
 * Winding: a triangle's front face is the side from which (a, b, c) runs
 * clockwise; its normal cross(b - a, c - a) points toward that side. Back
 * faces are culled unless the material is double-sided.
 *
 * Copies (a deformable instance made by Mesh::Clone) share the uv, colour and
 * index arrays with the original until either side rewrites one (copy on
 * write); positions and normals, which deformation edits in place, are
 * always copied.
 *
 * Attribute arrays other than positions are optional: an empty array means
 * "use the default" (normal +y, uv 0, colour white). A non-empty array whose
 * length differs from the vertex count is reported by Validate() and ignored
 * by backends.
 */
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

namespace engine {

/// A contiguous index range drawn with one material.
struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;  ///< Multiple of 3 (triangles).
};

class MeshData {
 public:
  MeshData() = default;
  explicit MeshData(std::string name) : mName(std::move(name)) {}

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }

  // --- Vertices ---
  size_t VertexCount() const { return mPositions.size(); }
  std::span<const Vector3> Positions() const { return mPositions; }
  std::span<const Vector3> Normals() const { return mNormals; }
  std::span<const Vector2> Uvs() const { return mUvs.View(); }
  std::span<const Vector4> Colors() const { return mColors.View(); }

  /// Replaces the positions. With the same count the storage is reused (no
  /// allocation) and the bounds are left alone: call RecalculateBounds() after
  /// a deformation that can leave the box. A different count recomputes bounds.
  void SetPositions(std::span<const Vector3> positions);
  void SetNormals(std::span<const Vector3> normals);
  void SetUvs(std::span<const Vector2> uvs);
  /// Vertex colours, linear RGBA in [0, 1], multiplied into the base colour.
  void SetColors(std::span<const Vector4> colors);

  /// In-place editing for deformation; call MarkDirty() when done.
  std::span<Vector3> EditPositions() { return mPositions; }
  std::span<Vector3> EditNormals() { return mNormals; }
  void MarkDirty() { ++mVersion; }

  // --- Triangles ---
  std::span<const uint32_t> Indices() const { return mIndices.View(); }
  /// Sets the triangles and makes them one submesh.
  void SetIndices(std::span<const uint32_t> indices);
  /// Appends a submesh made of the given triangles (indices into the shared vertices).
  void AddSubMesh(std::span<const uint32_t> indices);
  /// At least one: a mesh with indices but no explicit ranges has one covering them all.
  size_t SubMeshCount() const { return mSubMeshes.empty() ? 1 : mSubMeshes.size(); }
  /// Out-of-range index gives an empty range.
  SubMesh GetSubMesh(size_t index) const;

  // --- Derived data ---
  /// Smooth per-vertex normals: every triangle adds its area-weighted face
  /// normal (the un-normalised cross product) to its three vertices, then each
  /// sum is normalised. Vertices are never welded by position, so a seam made
  /// of split vertices keeps its hard edge. Triangles with out-of-range indices
  /// are skipped; a vertex no triangle uses gets +y.
  void RecalculateNormals();
  /// For each vertex, the first index (a multiple of 3) of every triangle that
  /// uses it, in triangle order: `first[v]..first[v + 1]` into `triangles`.
  /// Built once for a mesh whose triangles stay; the partial recompute reads it.
  struct VertexTriangles {
    std::vector<uint32_t> first;      ///< VertexCount() + 1 offsets.
    std::vector<uint32_t> triangles;  ///< Index-list offsets of the triangles, per vertex.
  };
  VertexTriangles BuildVertexTriangles() const;
  /// BuildVertexTriangles() made once and kept until the triangles or the
  /// vertex count change. A copy of the data (a mesh instance) shares it, so
  /// every deformable copy of one mesh reads the same table. Not thread-safe
  /// (the first call builds it), like the rest of the mesh data.
  std::shared_ptr<const VertexTriangles> SharedVertexTriangles() const;
  /// The normals RecalculateNormals would give, for `vertices` only: each is
  /// the normalised sum of its triangles' face normals, added in the same
  /// (triangle) order, so the result is bit for bit the full recompute's
  /// while the other vertices' triangles are unchanged. Needs normals for
  /// every vertex already and `adjacency` from BuildVertexTriangles; out of
  /// range vertices are skipped. Allocates nothing.
  void RecalculateNormals(std::span<const uint32_t> vertices, const VertexTriangles& adjacency);
  /// Local box of the finite positions; zero box at the origin when there are none.
  void RecalculateBounds();
  const engine::Bounds& Bounds() const { return mBounds; }
  void SetBounds(const engine::Bounds& bounds) { mBounds = bounds; }

  /// Bumped by every mutation; backends upload when it differs from theirs.
  uint64_t Version() const { return mVersion; }
  /// Puts back a version read earlier, for a caller that showed other data and
  /// restored this data's arrays bit for bit (the instant replay). Backends
  /// compare versions for equality, so what they uploaded meanwhile goes.
  void RestoreVersion(uint64_t version) { mVersion = version; }

  /// Empty when the data is drawable, else a description of the first problem
  /// (index out of range, attribute count mismatch, index count not a multiple of 3).
  std::string Validate() const;

  void Clear();

 private:
  /// An array shared by copies of the data until one of them writes to it.
  template <class T>
  class SharedArray {
   public:
    size_t size() const { return mData ? mData->size() : 0; }
    bool empty() const { return size() == 0; }
    std::span<const T> View() const { return mData ? std::span<const T>(*mData) : std::span<const T>(); }
    /// The array to write to: this copy's own (copied first while shared).
    std::vector<T>& Edit() {
      if (!mData) mData = std::make_shared<std::vector<T>>();
      else if (mData.use_count() > 1) mData = std::make_shared<std::vector<T>>(*mData);
      return *mData;
    }
    void Reset() { mData.reset(); }

   private:
    std::shared_ptr<std::vector<T>> mData;
  };

  std::string mName;
  std::vector<Vector3> mPositions;
  std::vector<Vector3> mNormals;
  SharedArray<Vector2> mUvs;
  SharedArray<Vector4> mColors;
  SharedArray<uint32_t> mIndices;
  std::vector<SubMesh> mSubMeshes;
  engine::Bounds mBounds;
  uint64_t mVersion = 1;
  /// SharedVertexTriangles(); reset by every change of the topology.
  mutable std::shared_ptr<const VertexTriangles> mVertexTriangles;
};

}  // namespace engine
