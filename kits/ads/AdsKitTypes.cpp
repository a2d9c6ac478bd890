/*
 * Registers the settings asset, two components and the Show method under the names that data uses;
 * HouseInterstitial has no entry, as code adds it directly through AddComponent.
 */
#include "kits/ads/AdsKitTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/DataAsset.h"
#include "engine/core/MethodRegistry.h"
#include "kits/ads/AdSettings.h"
#include "kits/ads/HouseInterstitial.h"
#include "kits/ads/Interstitial.h"

namespace engine::ads {

void RegisterAdsKitTypes() {
  DataAssetRegistry::Register<AdSettings>("AdSettings");
  TypeRegistry::Register<AdsService>("AdsService");
  TypeRegistry::Register<Interstitial>("Interstitial");
  ENGINE_METHOD(Interstitial, Show);
}

}  // namespace engine::ads
