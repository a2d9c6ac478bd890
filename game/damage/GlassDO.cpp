#include "game/damage/GlassDO.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/core/TransformExtensions.h"

namespace Rovan {

void GlassDO::InitDamageObject() {
  if (IsInited()) return;
  DamageableObject::InitDamageObject();
  if (engine::ParticleSystem* shards = ShardsParticles.Live()) shards->Owner().SetActive(false);

  FindShardsSound();

  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  mRenderer.Reset(renderer);
  if (!renderer) return;
  // The shared slots: glass only ever swaps a whole material in place, so it
  // needs no copies and breaking allocates nothing.
  mSlotCount = renderer->SharedMaterials().size();
  if (GlassSlotValid()) {
    mDefaultGlassMaterial = renderer->SharedMaterials()[static_cast<size_t>(GlassMaterialIndex)];
  } else {
    engine::Log::Error("[{0}] {1}: GlassMaterialIndex {2} is not one of the renderer's {3} material slots; "
                       "its glass material never changes",
                       TypeName(), Owner().Name(), GlassMaterialIndex, mSlotCount);
  }
}

void GlassDO::FindShardsSound() {
  // The vehicle is the topmost body above the glass; its sound component lives among its descendants.
  auto* body = TransformExtensions::GetTopmostParentComponent<engine::RigidBody>(GetTransform());
  auto* sound = body ? body->Owner().GetComponentInChildren<IGlassShardsSound>() : nullptr;
  mVehicleSFX.Reset(sound ? dynamic_cast<engine::Behaviour*>(sound) : nullptr);
  mShardsSound = mVehicleSFX ? sound : nullptr;
}

bool GlassDO::GlassSlotValid() const {
  return GlassMaterialIndex >= 0 && static_cast<size_t>(GlassMaterialIndex) < mSlotCount;
}

void GlassDO::SetGlassMaterial(const engine::Ref<engine::Material>& material) {
  engine::MeshRenderer* renderer = Renderer();
  if (renderer && GlassSlotValid()) renderer->SetSharedMaterialAt(static_cast<size_t>(GlassMaterialIndex), material);
}

void GlassDO::DoDeath() {
  DamageableObject::DoDeath();
  if (engine::MeshRenderer* renderer = Renderer()) {
    if (BrokenGlassMaterial) {
      SetGlassMaterial(BrokenGlassMaterial);
    } else {
      renderer->SetEnabled(false);
    }
  }
  if (engine::ParticleSystem* shards = ShardsParticles.Live()) {
    shards->Owner().SetActive(true);
    shards->Play(false);  // the shards have no child systems; walking for them would allocate
  }
  // Parts made while their vehicle was still being assembled look again now.
  if (!mVehicleSFX) FindShardsSound();
  if (mShardsSound && mVehicleSFX) mShardsSound->PlayGlassShards(SoundShardsType, GetTransform().Position());
}

}  // namespace Rovan
