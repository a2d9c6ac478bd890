/*
 * Connects a scene object's mesh and materials to the renderer, and gives the object private
 * material copies when code asks for them. Materials() clones each live shared material into the
 * asset database, puts the clone in the slot and records it in mOwnedCopies, the list OnDestroy()
 * walks to destroy them. The setters swap slots without cloning or destroying anything.
 */
#include "engine/render/components/MeshRenderer.h"

#include <algorithm>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

MeshFilter* MeshRenderer::Filter() const {
  if (!mFilter) mFilter = Ref<MeshFilter>(Owner().GetComponent<MeshFilter>());
  return mFilter.Live();
}

engine::Bounds MeshRenderer::Bounds() const {
  const Transform& t = GetTransform();
  const MeshFilter* filter = Filter();
  const Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  // Without a mesh the result is a zero-size box at the object's position.
  if (!mesh) return engine::Bounds(t.Position(), Vector3(0.0f));
  return TransformBounds(mesh->Bounds(), t.LocalToWorldMatrix());
}

bool MeshRenderer::OwnsCopy(const Material* material) const {
  return material && std::any_of(mOwnedCopies.begin(), mOwnedCopies.end(),
                                 [&](const Ref<Material>& m) { return m.Get() == material; });
}

std::vector<Ref<Material>> MeshRenderer::Materials() {
  for (Ref<Material>& slot : mMaterials) {
    Material* m = slot.Live();
    // Slots that already hold an owned copy are skipped, so a repeated call clones nothing new.
    // Two slots sharing one material each get their own clone.
    if (!m || OwnsCopy(m)) continue;
    Material& copy = static_cast<Material&>(GetRuntime().Assets().Adopt(m->Clone()));
    mOwnedCopies.emplace_back(copy);
    slot = Ref<Material>(copy);
  }
  return mMaterials;
}

Material* MeshRenderer::GetMaterial() {
  if (mMaterials.empty()) return nullptr;
  // Makes copies for all slots, not just the first.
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
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void MeshRenderer::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
  mVisible = false;
}

void MeshRenderer::OnDestroy() {
  for (Ref<Material>& copy : mOwnedCopies)
    if (Material* m = copy.Live()) GetRuntime().Destroy(*m);
  mOwnedCopies.clear();
}

}  // namespace engine
