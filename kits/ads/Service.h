#pragma once
/*
 * The advertising service of the game: a process-wide stand-in for a mobile
 * ad SDK that shows only our own "house" interstitial, drawn locally. It never
 * opens a network connection and never runs downloaded content.
 *
 * Initialize() takes the identifiers and the test mode from the settings
 * asset (an AdsService component in the scene calls it in its creation call;
 * later calls with the same settings change nothing). Interstitial components
 * load once the service is initialised and show through ShowInterstitial.
 *
 * Every show request is counted and logged as one info line
 *   Interstitial "UNIT" shown (request N, test mode on|off)
 * or, when nothing could be shown,
 *   Interstitial "UNIT" not shown: REASON (request N)
 * so tests can follow the requests through RequestCount(). The shown
 * interstitial lives in the runtime's persistent scene, so the scene load
 * that usually follows a request does not take it away; showing while one is
 * on screen restarts nothing and shows no second one.
 */
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace engine::ads {

class AdSettings;
class HouseInterstitial;

class Service {
 public:
  /// Takes the settings (copied); false and an error line when they name no
  /// AppId. A second call replaces the settings.
  static bool Initialize(const AdSettings& settings);
  static bool IsInitialized() { return sInitialized; }
  static bool TestMode() { return sTestMode; }
  static const std::string& AppId() { return sAppId; }
  /// The unit id of the settings, for interstitials that name none themselves.
  static const std::string& DefaultInterstitialUnit() { return sInterstitialUnit; }
  static float CountdownSeconds() { return sCountdown; }

  /// Counts the request and shows the house interstitial over everything
  /// (false when the service is not initialised or the unit id is empty).
  /// `loaded` false (an interstitial that has not loaded) counts and logs the request only.
  static bool ShowInterstitial(Runtime& runtime, std::string_view unitId, bool loaded = true);
  /// Show requests since start-up (or the last Reset).
  static int RequestCount() { return sRequests; }
  /// Interstitials actually put on screen.
  static int ShownCount() { return sShown; }
  /// The interstitial on screen, or null.
  static HouseInterstitial* Current(Runtime& runtime);

  /// Back to the state at start-up (tests).
  static void Reset();

 private:
  static inline bool sInitialized = false;
  static inline bool sTestMode = true;
  static inline std::string sAppId;
  static inline std::string sInterstitialUnit;
  static inline float sCountdown = 5.0f;
  static inline int sRequests = 0;
  static inline int sShown = 0;
};

}  // namespace engine::ads
