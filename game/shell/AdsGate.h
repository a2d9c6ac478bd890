#pragma once
/*
 * The advertisement gate on a driving scene's pause or end panel. Each time
 * a gate starts (once per panel per scene load) it counts; on exactly the
 * third start since the last advertisement it swaps the plain restart and
 * menu buttons for the ones that show an interstitial first. The count is
 * process-wide and not persisted. Because the test is an equality, a fourth
 * start without an advertisement button pressed passes 3 and the
 * advertisement buttons do not come back in that run.
 *
 * The advertisement buttons request the interstitial and load at once: the
 * interstitial stays on screen over the loaded scene (the ads kit keeps it
 * across loads). Missing buttons or a missing interstitial are left out
 * silently (a configuration fault of the panel, not of the player).
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "kits/ads/Interstitial.h"

#include "engine/core/SceneObject.h"

class AdsGate : public engine::Behaviour {
 public:
  /// Shows the interstitial.
  engine::Ref<engine::ads::Interstitial> adloader;
  /// Gate starts since the last advertisement (whole run, not persisted).
  static inline int reklamSayisi = 0;

  /// Shows the interstitial; reklamSayisi = 0; reloads the active scene by its build index.
  void restartWithsAdsMethods();
  /// Shows the interstitial; reklamSayisi = 0; loads "menu".
  void menuWithAdsMethod();

  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("adloader", &AdsGate::adloader);
    b.Field("restartBtn", &AdsGate::restartBtn);
    b.Field("menuBtn", &AdsGate::menuBtn);
    b.Field("restartBtnAds", &AdsGate::restartBtnAds);
    b.Field("menuBtnAds", &AdsGate::menuBtnAds);
  }

 private:
  void ShowAd();

  engine::Ref<engine::SceneObject> restartBtn;
  engine::Ref<engine::SceneObject> menuBtn;
  engine::Ref<engine::SceneObject> restartBtnAds;
  engine::Ref<engine::SceneObject> menuBtnAds;
};
