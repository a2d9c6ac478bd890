#pragma once
/*
 * A mesh asset: an engine object (with the liveness test) around shared
 * CPU-side MeshData.
 *
 * Loaded from ".mesh" files, made by the primitive helpers and generators, or
 * cloned by MeshFilter::GetMesh() for per-object deformation. The renderer
 * shares the same MeshData and re-uploads it when its version changes, so an
 * edit shows in the next rendered frame.
 *
 * `readable` is an import flag: a non-readable mesh is drawn normally but its
 * vertex data cannot be read or edited from code (each attempt logs an error
 * naming the mesh and returns an empty array or changes nothing). Clone()
 * keeps the flag.
 */
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Object.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Mesh final : public Object {
 public:
  Mesh();
  explicit Mesh(std::shared_ptr<MeshData> data, bool readable = true);
  ~Mesh() override;

  bool IsReadable() const { return mReadable; }
  /// Import-time flag; loaders and tests set it.
  void SetReadable(bool readable) { mReadable = readable; }

  size_t VertexCount() const { return mData->VertexCount(); }
  size_t SubMeshCount() const { return mData->SubMeshCount(); }

  /// A copy of the positions (local metres); empty with an error when not readable.
  std::vector<Vector3> Vertices() const;
  /// Replaces the positions. Once the mesh has triangles the count must stay
  /// the same (a different count is an error and changes nothing); call
  /// Clear() first to rebuild a mesh with another vertex count. Bounds are not
  /// recomputed: call RecalculateBounds() after a deformation.
  void SetVertices(std::span<const Vector3> positions);
  std::vector<Vector3> Normals() const;
  void SetNormals(std::span<const Vector3> normals);
  std::vector<Vector2> Uvs() const;
  void SetUvs(std::span<const Vector2> uvs);
  /// Triangle list (3 indices per triangle, all submeshes in order).
  std::vector<uint32_t> Triangles() const;
  /// Makes the triangles one submesh and recomputes the bounds.
  void SetTriangles(std::span<const uint32_t> indices);

  /// Smooth normals from the triangles; split vertices stay split (see MeshData).
  void RecalculateNormals();
  /// Local box of the vertices.
  void RecalculateBounds();
  /// Local bounds (mesh space).
  const engine::Bounds& Bounds() const { return mData->Bounds(); }
  void SetBounds(const engine::Bounds& bounds) { mData->SetBounds(bounds); }

  void Clear();

  /// An independent copy of the data, named "<name> (Instance)", readable flag kept.
  std::unique_ptr<Mesh> Clone() const;

  /// The data the renderer shares. EditData() is for in-place deformation
  /// (EditPositions, then MarkDirty); it bypasses the readable check, so
  /// callers test IsReadable() first.
  std::shared_ptr<const MeshData> Data() const { return mData; }
  MeshData& EditData() { return *mData; }
  /// Bumped by every edit (mirrors MeshData::Version()).
  uint64_t Version() const { return mData->Version(); }

 private:
  friend class RenderSystem;
  bool CheckReadable(const char* operation) const;

  std::shared_ptr<MeshData> mData;
  bool mReadable = true;
  // The renderer's handle for this mesh and the backend generation it belongs to.
  MeshHandle mHandle;
  uint64_t mHandleEpoch = 0;
};

}  // namespace engine
