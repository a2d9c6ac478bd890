/*
 * Copies a render mesh's positions and indices into a form the physics module can own, and shares
 * such copies between users. The cache holds weak pointers, so it does not keep a source alive.
 */
#include "engine/bridge/PhysicsMeshBridge.h"

#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/components/Mesh.h"

namespace engine {

std::shared_ptr<const PhysicsMeshSource> MakePhysicsMeshSource(const Mesh& mesh, int subMesh) {
  if (!mesh.IsReadable()) {
    Log::Error("Mesh '{0}' is not readable; it cannot give a mesh collider its triangles", mesh.Name());
    return nullptr;
  }
  const MeshData& data = *mesh.Data();
  // A negative submesh passes this test and means all of them below.
  if (subMesh >= static_cast<int>(data.SubMeshCount())) {
    Log::Error("Mesh '{0}' has {1} submeshes; submesh {2} cannot give a mesh collider its triangles", mesh.Name(),
               data.SubMeshCount(), subMesh);
    return nullptr;
  }
  auto source = std::make_shared<PhysicsMeshSource>();
  source->name = mesh.Name();
  source->version = data.Version();
  // All positions are copied even for one submesh, because its indices refer to the whole array.
  source->positions.assign(data.Positions().begin(), data.Positions().end());
  const auto indices = data.Indices();
  if (subMesh < 0) {
    source->indices.assign(indices.begin(), indices.end());
  } else {
    const SubMesh s = data.GetSubMesh(static_cast<size_t>(subMesh));
    // Start 6 and count 3 copy the indices at 6, 7 and 8.
    source->indices.assign(indices.begin() + s.indexStart, indices.begin() + s.indexStart + s.indexCount);
  }
  return source;
}

std::shared_ptr<const PhysicsMeshSource> SharedPhysicsMeshSource(const Mesh& mesh, int subMesh) {
  // Keyed by instance id (never reused), version and submesh; ordered for a defined sweep.
  static std::map<std::tuple<uint64_t, uint64_t, int>, std::weak_ptr<const PhysicsMeshSource>> cache;
  // Every negative submesh becomes -1, so they share one entry.
  const auto key = std::make_tuple(mesh.InstanceId(), mesh.Version(), subMesh < 0 ? -1 : subMesh);
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto live = it->second.lock()) return live;
  }
  // Expired entries are swept on a miss, just before the map may grow.
  for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
  auto source = MakePhysicsMeshSource(mesh, subMesh);
  // A failure is not stored, so the next call tries and logs again.
  if (source) cache[key] = source;
  return source;
}

}  // namespace engine
