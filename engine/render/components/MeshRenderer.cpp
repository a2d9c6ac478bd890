/*
 * Gives the render system a renderer's mesh, world box and material slots. Enabling trims surplus
 * slots and registers with the render system; disabling unregisters. Materials() swaps assigned
 * assets for private copies, recorded in two lists that must stay in step: handles for
 * destruction, sorted addresses for lookup. Disabling keeps the copies; OnDestroy() destroys them.
 */
#include "engine/render/components/MeshRenderer.h"

#include <algorithm>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

MeshFilter* MeshRenderer::Filter() const {
  // A failed lookup leaves the handle empty, so the next call searches again.
  if (!mFilter) mFilter = Ref<MeshFilter>(Owner().GetComponent<MeshFilter>());
  return mFilter.Live();
}

engine::Bounds MeshRenderer::Bounds() const {
  const Transform& t = GetTransform();
  const MeshFilter* filter = Filter();
  const Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  if (!mesh) return engine::Bounds(t.Position(), Vector3(0.0f));
  return TransformBounds(mesh->Bounds(), t.LocalToWorldMatrix());
}

bool MeshRenderer::OwnsCopy(const Material* material) const {
  return material && std::binary_search(mOwnedSorted.begin(), mOwnedSorted.end(), material, std::less<>());
}

std::vector<Ref<Material>> MeshRenderer::Materials() {
  const size_t known = mOwnedSorted.size();
  for (Ref<Material>& slot : mMaterials) {
    Material* m = slot.Live();
    // Copies made in this pass are not searched for: no slot can hold one yet.
    if (!m || OwnsCopy(m)) continue;
    Material& copy = static_cast<Material&>(GetRuntime().Assets().Adopt(m->Clone()));
    mOwnedCopies.emplace_back(copy);
    mOwnedSorted.push_back(&copy);
    slot = Ref<Material>(copy);
  }
  // Only the tail from known on is out of order: with 3 earlier copies and 2 new ones, the last
  // two are sorted, then merged into the first three.
  if (mOwnedSorted.size() > known) {
    const auto middle = mOwnedSorted.begin() + static_cast<std::ptrdiff_t>(known);
    std::sort(middle, mOwnedSorted.end(), std::less<>());
    std::inplace_merge(mOwnedSorted.begin(), middle, mOwnedSorted.end(), std::less<>());
  }
  return mMaterials;
}

Material* MeshRenderer::GetMaterial() {
  if (mMaterials.empty()) return nullptr;
  // Called for its side effect, which reaches the other slots too, not just the first.
  Materials();
  return mMaterials.front().Live();
}

void MeshRenderer::SetMaterials(std::vector<Ref<Material>> materials) { mMaterials = std::move(materials); }

void MeshRenderer::SetSharedMaterial(Ref<Material> material) {
  if (mMaterials.empty()) {
    mMaterials.push_back(std::move(material));
  } else {
    mMaterials.front() = std::move(material);
  }
}

void MeshRenderer::SetSharedMaterialAt(size_t slot, Ref<Material> material) {
  if (slot < mMaterials.size()) mMaterials[slot] = std::move(material);
}

void MeshRenderer::OnEnable() {
  const MeshFilter* filter = Filter();
  if (const Mesh* mesh = filter ? filter->SharedMesh() : nullptr) {
    const size_t subMeshes = mesh->SubMeshCount();
    // With 3 materials on 2 submeshes, one is reported and slots 0 and 1 stay; without a mesh
    // nothing is trimmed.
    if (mMaterials.size() > subMeshes) {
      Log::Error("MeshRenderer on '{0}': {1} materials for the {2} submesh(es) of mesh '{3}'; the {4} beyond them are ignored",
                 Owner().Name(), mMaterials.size(), subMeshes, mesh->Name(), mMaterials.size() - subMeshes);
      mMaterials.resize(subMeshes);
      mMaterials.shrink_to_fit();
    }
  }
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void MeshRenderer::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
  mVisible = false;
}

void MeshRenderer::OnDestroy() {
  // Walks the owned copies rather than the slots, so copies replaced through SetMaterials() are
  // destroyed too.
  for (Ref<Material>& copy : mOwnedCopies)
    if (Material* m = copy.Live()) GetRuntime().Destroy(*m);
  mOwnedCopies.clear();
  mOwnedSorted.clear();
}

}  // namespace engine
