#pragma once
/*
 * Templates that game code instantiates: the desktop and mobile player rigs,
 * the main camera for scenes without one and the ground detection for scenes
 * without one. A data asset reached through B::ResourcesSettings().
 *
 * Every entry is a template asset; the component the caller needs is taken
 * from the root of the copy (PlayerController, camera, GroundDetection), so
 * this record does not depend on the folders that define those classes.
 * Any entry may be empty; callers report that and carry on.
 */
#include "engine/core/DataAsset.h"
#include "engine/core/Template.h"

namespace Rovan {

class ResourcesSettings : public engine::DataAsset {
 public:
  engine::Ref<engine::Template> PlayerControllerPrefab;
  engine::Ref<engine::Template> PlayerControllerPrefab_ForMobile;
  engine::Ref<engine::Template> VelanMainCamera;
  engine::Ref<engine::Template> DefaultGroundDetection;

  template <class B>
  static void Reflect(B& b) {
    engine::DataAsset::Reflect(b);
    b.Field("PlayerControllerPrefab", &ResourcesSettings::PlayerControllerPrefab);
    b.Field("PlayerControllerPrefab_ForMobile", &ResourcesSettings::PlayerControllerPrefab_ForMobile);
    b.Field("VelanMainCamera", &ResourcesSettings::VelanMainCamera);
    b.Field("DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
  }
};

}  // namespace Rovan
