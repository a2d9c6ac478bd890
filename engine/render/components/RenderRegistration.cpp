/*
 * Ties the type names written in data files to the C++ classes they stand for, with components
 * going to one registry and data assets to another.
 */
#include "engine/render/components/RenderRegistration.h"

#include "engine/core/ComponentType.h"
#include "engine/core/DataAsset.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderEnvironment.h"
#include "engine/render/components/TerrainRenderer.h"
#include "engine/render/components/TrailRenderer.h"

namespace engine {

void RegisterRenderTypes() {
  // These strings are part of the file format: a class can be renamed freely, but a changed string
  // no longer matches the files already saved with it.
  TypeRegistry::Register<MeshFilter>("MeshFilter");
  TypeRegistry::Register<MeshRenderer>("MeshRenderer");
  TypeRegistry::Register<Camera>("Camera");
  TypeRegistry::Register<Light>("Light");
  TypeRegistry::Register<RenderEnvironment>("RenderEnvironment");
  TypeRegistry::Register<TerrainRenderer>("TerrainRenderer");
  TypeRegistry::Register<ParticleSystem>("ParticleSystem");
  TypeRegistry::Register<TrailRenderer>("TrailRenderer");
  TypeRegistry::Register<Animator>("Animator");
  // Data assets are not attached to scene objects, so they go to their own registry.
  DataAssetRegistry::Register<Material>("Material");
  DataAssetRegistry::Register<AnimatorController>("AnimatorController");
}

}  // namespace engine
