/*
 * Swaps the mesh an object draws and manages its private clone, bumping the shared serial on each
 * change so renderers resolve again.
 */
#include "engine/render/components/MeshFilter.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"

namespace engine {

void MeshFilter::SetSharedMesh(Ref<Mesh> mesh) {
  if (mesh == mMesh) return;
  // Taken before mMesh changes: HasInstance() compares both handles, so asking later would give
  // false and leave the old clone undestroyed.
  const bool replacingInstance = HasInstance();
  mMesh = std::move(mesh);
  Rebound();
  if (replacingInstance) DropInstance();
}

Mesh* MeshFilter::GetMesh() {
  if (HasInstance()) return mInstance.Live();
  AssetDatabase& assets = GetRuntime().Assets();
  std::unique_ptr<Mesh> copy;
  if (Mesh* current = mMesh.Live()) {
    copy = current->Clone();
  } else {
    copy = std::make_unique<Mesh>();
    copy->SetName(Owner().Name() + " (Instance)");
  }
  Mesh& instance = static_cast<Mesh&>(assets.Adopt(std::move(copy)));
  DropInstance();
  mInstance = Ref<Mesh>(instance);
  mMesh = mInstance;
  Rebound();
  return &instance;
}

void MeshFilter::DropInstance() {
  // Live() skips an instance already destroyed elsewhere.
  if (Mesh* old = mInstance.Live()) GetRuntime().Destroy(*old);
  mInstance.Reset();
}

void MeshFilter::OnDestroy() {
  Rebound();
  DropInstance();
}

}  // namespace engine
