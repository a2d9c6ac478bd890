#pragma once
/*
 * The root settings asset, the built-in resource "Settings": it points at the
 * game options and the instantiated templates. Loaded once through B.
 */
#include "engine/core/DataAsset.h"
#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"

namespace Rovan {

class Settings : public engine::DataAsset {
 public:
  engine::Ref<Rovan::GameSettings> GameSettings;
  engine::Ref<Rovan::ResourcesSettings> ResourcesSettings;

  template <class B>
  static void Reflect(B& b) {
    engine::DataAsset::Reflect(b);
    b.Field("GameSettings", &Settings::GameSettings);
    b.Field("ResourcesSettings", &Settings::ResourcesSettings);
  }
};

}  // namespace Rovan
