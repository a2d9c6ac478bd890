#pragma once
/*
 * The advertising service's configuration, a data asset of the game
 * (assets/settings/AdsSettings.json):
 *
 *   {"type": "AdSettings", "fields": {"AppId": "...", "InterstitialUnitId": "...",
 *                                     "TestMode": true, "CountdownSeconds": 5}}
 *
 * No identifier is built into the code: without an AppId the service does
 * not initialise, and without a unit id an interstitial never loads. Test
 * mode marks the shown interstitial as a test one ("TEST AD" badge) and is
 * written in the log line of every request.
 */
#include <string>

#include "engine/core/DataAsset.h"

namespace engine::ads {

class AdSettings : public DataAsset {
 public:
  std::string AppId;
  std::string InterstitialUnitId;
  bool TestMode = true;
  /// Seconds before the close button of an interstitial can be used (0..30).
  float CountdownSeconds = 5.0f;

  template <class B>
  static void Reflect(B& b) {
    DataAsset::Reflect(b);
    b.Field("AppId", &AdSettings::AppId);
    b.Field("InterstitialUnitId", &AdSettings::InterstitialUnitId);
    b.Field("TestMode", &AdSettings::TestMode);
    b.Field("CountdownSeconds", &AdSettings::CountdownSeconds);
  }
};

}  // namespace engine::ads
