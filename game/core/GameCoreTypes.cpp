/*
 * Registers the settings classes as data assets; data files refer to each class by the string
 * given here, so changing a string breaks files that still use the old one.
 */
#include "game/core/GameCoreTypes.h"

#include "engine/core/DataAsset.h"
#include "game/core/GameSettings.h"
#include "game/core/LayerSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/Settings.h"

namespace Rovan {

void RegisterGameCoreTypes() {
  engine::DataAssetRegistry::Register<Settings>("Settings");
  engine::DataAssetRegistry::Register<GameSettings>("GameSettings");
  engine::DataAssetRegistry::Register<ResourcesSettings>("ResourcesSettings");
  engine::DataAssetRegistry::Register<LayerSettings>("LayerSettings");
}

}  // namespace Rovan
