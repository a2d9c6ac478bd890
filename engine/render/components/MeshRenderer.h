#pragma once
/*
 * Draws the mesh of the object's MeshFilter with one material per submesh.
 *
 * World bounds are computed at query time from the mesh's local bounds and
 * the object's current transform, so a pose written in the same call is
 * already reflected. IsVisible() reports the last rendered frame: true when
 * some enabled camera's frustum (and culling mask) held the renderer's world
 * box. It is false before the first render, and for disabled renderers or
 * renderers on inactive objects; headless runs use the null backend, which
 * runs the same frustum test.
 *
 * Materials: SharedMaterials() are the assigned assets. Materials() replaces
 * every slot that does not already hold one of this renderer's own copies by
 * a copy (made once, owned by the asset database, destroyed with the
 * renderer) and returns a new array of the slots. Writing into that array
 * changes nothing until it is given back with SetMaterials(), which shares the
 * materials it is given. A null slot draws with the default white material;
 * submeshes beyond the last slot are not drawn. Slots beyond the mesh's
 * submeshes would draw nothing: when the renderer is enabled with its mesh
 * known, they are reported in one error line and dropped.
 *
 * Whether a slot already holds one of this renderer's copies is a binary
 * search of the copies by address, so reading n slots costs n log n.
 *
 * Property overrides are one block per renderer, applied to every slot on top
 * of the materials without copying them; setting a block replaces the last.
 */
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"

namespace engine {

class MeshFilter;
class RenderSystem;

class MeshRenderer final : public Behaviour {
 public:
  /// World AABB under the current transform (a zero box at the position without a mesh).
  engine::Bounds Bounds() const;
  bool IsVisible() const { return mVisible; }

  // --- Materials ---
  std::vector<Ref<Material>> Materials();
  /// Slot 0 of Materials() (null when there are no slots).
  Material* GetMaterial();
  void SetMaterials(std::vector<Ref<Material>> materials);
  const std::vector<Ref<Material>>& SharedMaterials() const { return mMaterials; }
  void SetSharedMaterials(std::vector<Ref<Material>> materials) { SetMaterials(std::move(materials)); }
  Material* SharedMaterial() const { return mMaterials.empty() ? nullptr : mMaterials.front().Live(); }
  void SetSharedMaterial(Ref<Material> material);
  /// Puts material into one existing slot, in place (no allocation); a slot out of range is ignored.
  void SetSharedMaterialAt(size_t slot, Ref<Material> material);

  // --- Overrides ---
  void SetPropertyOverrides(const PropertyOverrides& block) { mOverrides = block; }
  void ClearPropertyOverrides() { mOverrides.Clear(); }
  const PropertyOverrides& GetPropertyOverrides() const { return mOverrides; }

  bool CastShadows() const { return mCastShadows; }
  void SetCastShadows(bool on) { mCastShadows = on; }
  bool ReceiveShadows() const { return mReceiveShadows; }
  void SetReceiveShadows(bool on) { mReceiveShadows = on; }

  /// The MeshFilter on the same object (resolved on first use), or null.
  MeshFilter* Filter() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Materials", &MeshRenderer::mMaterials)
        .Field("CastShadows", &MeshRenderer::mCastShadows)
        .Field("ReceiveShadows", &MeshRenderer::mReceiveShadows);
  }

 private:
  friend class RenderSystem;
  bool OwnsCopy(const Material* material) const;

  // What the render walk reads every frame comes first, in as few cache lines as it fits.
  /// What the render walk resolved for this renderer, reused while the mesh
  /// bindings (MeshFilter::BindingSerial), the backend, the mesh's life and
  /// its data version are what they were.
  struct Resolved {
    uint64_t bindings = 0;  ///< 0: nothing resolved.
    uint64_t epoch = 0;
    uint64_t meshVersion = 0;
    MeshHandle handle;
    uint32_t subMeshes = 0;
    Ref<Mesh> mesh;
  } mResolved;
  std::vector<Ref<Material>> mMaterials;
  PropertyOverrides mOverrides;
  bool mCastShadows = true;
  bool mReceiveShadows = true;
  bool mVisible = false;
  std::vector<Ref<Material>> mOwnedCopies;   ///< In the order they were made.
  std::vector<const Material*> mOwnedSorted;  ///< The same copies, by address.
  mutable Ref<MeshFilter> mFilter;
  RenderSystem* mSystem = nullptr;  ///< Set while registered (enabled and active).
};

}  // namespace engine
