/*
 * Finds the collider and the mesh filter on its own object, gets a physics source for the filter's
 * mesh and hands it to the collider.
 */
#include "engine/bridge/MeshColliderSource.h"

#include "engine/bridge/PhysicsMeshBridge.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/components/MeshFilter.h"

namespace engine {

void MeshColliderSource::OnCreate() { Apply(); }

bool MeshColliderSource::Apply() {
  MeshCollider* collider = GetComponent<MeshCollider>();
  MeshFilter* filter = GetComponent<MeshFilter>();
  Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  if (!collider || !mesh) {
    Log::Error("MeshColliderSource on '{0}': needs a MeshCollider and a MeshFilter with a mesh on the same object",
               Owner().Name());
    return false;
  }
  auto source = SharedPhysicsMeshSource(*mesh, mSubMesh);
  // SharedPhysicsMeshSource() has already logged why there is no source, so nothing is added here.
  if (!source) return false;
  collider->SetMesh(std::move(source));
  return true;
}

}  // namespace engine
