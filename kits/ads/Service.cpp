/*
 * Holds the ad configuration and counters in static members and decides whether a request puts an
 * overlay on screen. Initialize has to succeed first; ShowInterstitial counts every request, then
 * either logs why it is refused or creates the overlay.
 */
#include "kits/ads/Service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kits/ads/AdSettings.h"
#include "kits/ads/HouseInterstitial.h"

namespace engine::ads {

bool Service::Initialize(const AdSettings& settings) {
  if (settings.AppId.empty()) {
    Log::Error("Ads: the settings name no AppId; the advertising service stays off");
    return false;
  }
  // Compared before the copies below overwrite the old values. The countdown is left out, so a
  // change to it alone is taken over without a log line.
  const bool changed = !sInitialized || sAppId != settings.AppId || sTestMode != settings.TestMode ||
                       sInterstitialUnit != settings.InterstitialUnitId;
  sAppId = settings.AppId;
  sInterstitialUnit = settings.InterstitialUnitId;
  sTestMode = settings.TestMode;
  // Clamping would let NaN through, hence the finite test; 45 becomes 30 and -2 becomes 0.
  sCountdown = std::isfinite(settings.CountdownSeconds) ? std::clamp(settings.CountdownSeconds, 0.0f, 30.0f) : 5.0f;
  if (changed) Log::Info("Ads: service initialised for \"{0}\" (test mode {1})", sAppId, sTestMode ? "on" : "off");
  sInitialized = true;
  return true;
}

bool Service::ShowInterstitial(Runtime& runtime, std::string_view unitId, bool loaded) {
  const int request = ++sRequests;
  const char* reason = nullptr;
  if (!sInitialized) reason = "the service is not initialised";
  else if (unitId.empty()) reason = "no unit id";
  else if (!loaded) reason = "not loaded yet";
  if (reason) {
    Log::Info("Interstitial \"{0}\" not shown: {1} (request {2})", unitId, reason, request);
    return false;
  }
  Log::Info("Interstitial \"{0}\" shown (request {1}, test mode {2})", unitId, request, sTestMode ? "on" : "off");
  // With an overlay already up the result is still true, but sShown stays.
  if (!Current(runtime)) {
    HouseInterstitial::Create(runtime, sTestMode, sCountdown);
    ++sShown;
  }
  return true;
}

HouseInterstitial* Service::Current(Runtime& runtime) {
  return runtime.FindObjectOfType<HouseInterstitial>();
}

void Service::Reset() {
  sInitialized = false;
  sTestMode = true;
  sAppId.clear();
  sInterstitialUnit.clear();
  sCountdown = 5.0f;
  sRequests = 0;
  sShown = 0;
}

}  // namespace engine::ads
