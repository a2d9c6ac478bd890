/*
 * Guards access to the MeshData that a mesh shares with the renderer. The array getters and the
 * edit calls in here pass CheckReadable() first; getters return copies, so changing a returned
 * vector does not touch the mesh. To build a mesh from scratch, set vertices before triangles,
 * since indices are checked against the current vertex count. Clone() works on non-readable meshes
 * too.
 */
#include "engine/render/components/Mesh.h"

#include "engine/core/Log.h"

namespace engine {

Mesh::Mesh() : mData(std::make_shared<MeshData>()) {}

// Null data is replaced by an empty MeshData, so mData can be dereferenced. The body reads the
// name from mData because the parameter has been moved from.
Mesh::Mesh(std::shared_ptr<MeshData> data, bool readable)
    : mData(data ? std::move(data) : std::make_shared<MeshData>()), mReadable(readable) {
  SetName(mData->Name());
}

Mesh::~Mesh() = default;

bool Mesh::CheckReadable(const char* operation) const {
  if (RejectIfDead(operation)) return false;
  if (mReadable) return true;
  Log::Error("Mesh \"{0}\" is not readable: {1} refused (mark the mesh readable when importing it)", Name(),
             operation);
  return false;
}

std::vector<Vector3> Mesh::Vertices() const {
  if (!CheckReadable("Mesh.Vertices")) return {};
  const auto p = mData->Positions();
  return {p.begin(), p.end()};
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
  if (!CheckReadable("Mesh.SetVertices")) return;
  // Existing indices could point past a shorter array, so the count is frozen once there are
  // triangles.
  if (!mData->Indices().empty() && positions.size() != mData->VertexCount()) {
    Log::Error("Mesh \"{0}\": SetVertices got {1} vertices but the mesh has {2}; vertices unchanged", Name(),
               positions.size(), mData->VertexCount());
    return;
  }
  mData->SetPositions(positions);
}

std::vector<Vector3> Mesh::Normals() const {
  if (!CheckReadable("Mesh.Normals")) return {};
  const auto n = mData->Normals();
  return {n.begin(), n.end()};
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
  if (CheckReadable("Mesh.SetNormals")) mData->SetNormals(normals);
}

std::vector<Vector2> Mesh::Uvs() const {
  if (!CheckReadable("Mesh.Uvs")) return {};
  const auto u = mData->Uvs();
  return {u.begin(), u.end()};
}

void Mesh::SetUvs(std::span<const Vector2> uvs) {
  if (CheckReadable("Mesh.SetUvs")) mData->SetUvs(uvs);
}

std::vector<uint32_t> Mesh::Triangles() const {
  if (!CheckReadable("Mesh.Triangles")) return {};
  const auto i = mData->Indices();
  return {i.begin(), i.end()};
}

void Mesh::SetTriangles(std::span<const uint32_t> indices) {
  if (!CheckReadable("Mesh.SetTriangles")) return;
  // The whole list is checked before anything is stored, so one bad index leaves the old triangles
  // intact. With 4 vertices, index 3 passes and 4 is refused.
  for (uint32_t i : indices) {
    if (i >= mData->VertexCount()) {
      Log::Error("Mesh \"{0}\": triangle index {1} is out of range ({2} vertices); triangles unchanged", Name(), i,
                 mData->VertexCount());
      return;
    }
  }
  mData->SetIndices(indices);
  mData->RecalculateBounds();
}

void Mesh::RecalculateNormals() {
  if (CheckReadable("Mesh.RecalculateNormals")) mData->RecalculateNormals();
}

void Mesh::RecalculateBounds() {
  if (CheckReadable("Mesh.RecalculateBounds")) mData->RecalculateBounds();
}

void Mesh::Clear() {
  if (CheckReadable("Mesh.Clear")) mData->Clear();
}

std::unique_ptr<Mesh> Mesh::Clone() const {
  auto data = std::make_shared<MeshData>(*mData);
  // Set before the Mesh is built, because its constructor takes the mesh name from the data.
  data->SetName(Name() + " (Instance)");
  data->MarkDirty();
  auto copy = std::make_unique<Mesh>(std::move(data), mReadable);
  return copy;
}

}  // namespace engine
