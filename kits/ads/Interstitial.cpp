/*
 * Connects scene objects to the process-wide Service: one component hands it the settings, the
 * other polls until it is ready and then passes its unit and loaded flag with each request.
 */
#include "kits/ads/Interstitial.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "kits/ads/Service.h"

namespace engine::ads {

void AdsService::OnCreate() {
  if (const AdSettings* settings = Settings.Live()) {
    Service::Initialize(*settings);
  } else {
    Log::Error("AdsService {0}: no settings asset; the advertising service stays off", Owner().Name());
  }
}

const std::string& Interstitial::Unit() const { return UnitId.empty() ? Service::DefaultInterstitialUnit() : UnitId; }

void Interstitial::OnStart() { TryLoad(); }

void Interstitial::OnUpdate() {
  if (!mLoaded) TryLoad();
}

void Interstitial::TryLoad() {
  // Nothing clears mLoaded afterwards, so repeated shows need no reload.
  if (mLoaded || !Service::IsInitialized() || Unit().empty()) return;
  mLoaded = true;
  Log::Info("Interstitial \"{0}\" loaded", Unit());
}

void Interstitial::Show() {
  Service::ShowInterstitial(GetRuntime(), Unit(), mLoaded);
}

}  // namespace engine::ads
