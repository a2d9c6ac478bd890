#pragma once
/*
 * A window of a vehicle: a breakable part (DamageableObject) that, when its
 * health runs out, shows a broken-glass material in its glass slot (or hides
 * its renderer when it has none), throws shards and plays a breaking sound
 * through the vehicle's sound component. The damage pass breaks it like any
 * other part; a panel that comes loose kills it. LightObject derives from it.
 *
 * Each missing piece (renderer, broken material, particles, sound) only
 * removes its own effect. The glass slot is swapped in place in the
 * renderer's slot array, so breaking allocates nothing.
 */
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/GlassShardsType.h"
#include "game/damage/IGlassShardsSound.h"

namespace Rovan {

class GlassDO : public DamageableObject {
 public:
  /// Shown in the glass slot once broken; without it the renderer is hidden.
  engine::Ref<engine::Material> BrokenGlassMaterial;
  /// Inactive until the glass breaks, then activated and played; may be null.
  engine::Ref<engine::ParticleSystem> ShardsParticles;
  /// Which material slot of the renderer is the glass.
  int GlassMaterialIndex = 0;
  /// Which breaking sound the vehicle plays.
  GlassShardsType SoundShardsType = GlassShardsType::Medium;

  /// Base initialisation, then hides the shards and takes the renderer, its
  /// glass material and the vehicle's sound component (once).
  void InitDamageObject() override;
  /// Broken material (or hidden renderer), shards, breaking sound.
  void DoDeath() override;

  /// The glass material found at initialisation; null without a renderer.
  engine::Material* DefaultGlassMaterial() const { return mDefaultGlassMaterial.Live(); }

  template <class B>
  static void Reflect(B& b) {
    DamageableObject::Reflect(b);
    b.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial);
    b.Field("ShardsParticles", &GlassDO::ShardsParticles);
    b.Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex);
    b.Field("SoundShardsType", &GlassDO::SoundShardsType);
  }

 protected:
  engine::MeshRenderer* Renderer() const { return mRenderer.Live(); }
  /// GlassMaterialIndex names one of the renderer's slots.
  bool GlassSlotValid() const;
  /// Puts material into the glass slot when that slot exists.
  void SetGlassMaterial(const engine::Ref<engine::Material>& material);

  engine::Ref<engine::MeshRenderer> mRenderer;
  size_t mSlotCount = 0;  ///< Material slots of the renderer at initialisation.
  engine::Ref<engine::Material> mDefaultGlassMaterial;

 private:
  void FindShardsSound();

  engine::Ref<engine::Behaviour> mVehicleSFX;  ///< The IGlassShardsSound implementer.
  IGlassShardsSound* mShardsSound = nullptr;  ///< Valid while mVehicleSFX lives.
};

}  // namespace Rovan
