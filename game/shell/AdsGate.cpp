/*
 * Counts its starts in a static shared by every gate and uses the count to choose which pair of
 * buttons is active.
 */
#include "game/shell/AdsGate.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace {
void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (engine::SceneObject* object = o.Live()) object->SetActive(active);
}
}  // namespace

void AdsGate::OnStart() {
  SetActive(restartBtn, true);
  SetActive(menuBtn, true);
  SetActive(restartBtnAds, false);
  SetActive(menuBtnAds, false);
  reklamSayisi += 1;
  // Counts 1 and 2 keep the plain pair; count 3 replaces it.
  if (reklamSayisi == 3) {
    SetActive(restartBtn, false);
    SetActive(menuBtn, false);
    SetActive(restartBtnAds, true);
    SetActive(menuBtnAds, true);
  }
}

void AdsGate::ShowAd() {
  if (engine::ads::Interstitial* ad = adloader.Live()) ad->Show();
}

void AdsGate::restartWithsAdsMethods() {
  ShowAd();
  // The static outlives the load, so the next gate to start counts 1.
  reklamSayisi = 0;
  engine::Runtime& runtime = GetRuntime();
  runtime.LoadScene(runtime.ActiveScene().BuildIndex());
}

void AdsGate::menuWithAdsMethod() {
  ShowAd();
  reklamSayisi = 0;
  GetRuntime().LoadScene("menu");
}
