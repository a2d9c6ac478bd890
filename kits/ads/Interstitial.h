#pragma once
/*
 * Scene components of the advertising service.
 *
 * AdsService initialises the service from its settings asset in its creation
 * call. Put one in every scene that shows interstitials (the service is
 * process-wide, so the first one initialises it and later ones confirm it).
 *
 * Interstitial loads its ad before its first frame, once the service is
 * initialised (retrying every frame until it is), and shows it on Show().
 * The house interstitial is local, so loading is immediate and a shown one
 * is ready again at once. Show() returns at once; whatever the caller does
 * next (usually a scene load) does not wait for the ad to be closed.
 */
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "kits/ads/AdSettings.h"

namespace engine::ads {

class AdsService : public Behaviour {
 public:
  Ref<AdSettings> Settings;

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Settings", &AdsService::Settings);
  }
};

class Interstitial : public Behaviour {
 public:
  /// Empty: the settings' InterstitialUnitId.
  std::string UnitId;

  bool IsLoaded() const { return mLoaded; }
  /// Requests the interstitial (counted and logged by the Service even when not loaded).
  void Show();

  void OnStart() override;
  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("UnitId", &Interstitial::UnitId);
  }

 private:
  void TryLoad();
  const std::string& Unit() const;

  bool mLoaded = false;
};

}  // namespace engine::ads
