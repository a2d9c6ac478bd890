// The ad gate on a level's panel through real scene loads: the count of panel
// starts, the advertisement buttons on exactly the third start, an
// advertisement button requesting the house interstitial, resetting the count
// and loading at once, and the interstitial staying over the loaded scene.
#include "ShellFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Button.h"
#include "kits/ads/HouseInterstitial.h"

namespace rovan_test {
namespace {

// The panel as a level authors it: inactive until shown, the gate and the
// interstitial on it, the four buttons under it.
constexpr const char* cLevel = R"([
  {"name": "Ads", "components": [{"type": "AdsService", "fields": {"Settings": "settings/AdsSettings.json"}}]},
  {"name": "Panel", "id": 1, "active": false,
   "components": [{"type": "Interstitial", "id": 2},
                  {"type": "AdsGate", "fields": {"adloader": {"ref": 2}, "restartBtn": {"ref": 3}, "menuBtn": {"ref": 4},
                                                 "restartBtnAds": {"ref": 5}, "menuBtnAds": {"ref": 6}}}],
   "children": [{"name": "Restart", "id": 3}, {"name": "Menu", "id": 4},
                {"name": "RestartAds", "id": 5}, {"name": "MenuAds", "id": 6}]}
])";

class AdsGateTest : public ShellTest {
 protected:
  AdsGateTest() {
    Build({{"menu", [](engine::Scene& s) { s.CreateObject("MenuRoot"); }},
           {"level", [this](engine::Scene& s) {
              EXPECT_EQ(engine::SceneFile::Load(engine::Json::parse(cLevel), "level", rt.Assets(), &s, nullptr), 0);
            }}});
  }
  engine::SceneObject* Find(const std::string& name) { return Named(name); }
  /// Shows the panel (its gate starts before the next frame) and returns which buttons it shows.
  std::string ShowPanel() {
    Find("Panel")->SetActive(true);
    rt.RunFrame(cFrame);
    std::string shown;
    for (const char* b : {"Restart", "Menu", "RestartAds", "MenuAds"})
      if (Find(b)->ActiveSelf()) shown += std::string(shown.empty() ? "" : " ") + b;
    return shown;
  }
  AdsGate& Gate() { return *Find("Panel")->GetComponent<AdsGate>(); }
};

TEST_F(AdsGateTest, TheThirdPanelShowsTheAdButtonsAndAnAdButtonResetsTheCount) {
  engine::LogCapture log(true);
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    Load("level");
    EXPECT_EQ(ShowPanel(), start < 3 ? "Restart Menu" : "RestartAds MenuAds");
    EXPECT_EQ(AdsGate::reklamSayisi, start);
  }
  EXPECT_TRUE(Find("Panel")->GetComponent<engine::ads::Interstitial>()->IsLoaded());

  Gate().restartWithsAdsMethods();
  EXPECT_EQ(AdsGate::reklamSayisi, 0);
  EXPECT_EQ(engine::ads::Service::RequestCount(), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "Interstitial \"rovan-drive-house-interstitial\" shown (request 1, test mode on)"));
  ASSERT_TRUE(rt.SceneLoadPending()) << "the load follows the request at once";
  rt.RunFrame(cFrame);  // the reload of the active scene by its build index
  EXPECT_EQ(rt.ActiveScene().Name(), "level");
  EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
  engine::ads::HouseInterstitial* ad = engine::ads::Service::Current(rt);
  ASSERT_NE(ad, nullptr) << "the interstitial outlives the scene it was requested in";
  EXPECT_EQ(ad->Owner().GetScene(), &rt.PersistentScene());

  EXPECT_EQ(ShowPanel(), "Restart Menu") << "counting starts again at 1";
  EXPECT_EQ(AdsGate::reklamSayisi, 1);
}

TEST_F(AdsGateTest, PassingThreeWithoutAnAdKeepsThePlainButtons) {
  for (int start = 1; start <= 4; ++start) {
    Load("level");
    ShowPanel();
  }
  EXPECT_EQ(AdsGate::reklamSayisi, 4);
  Load("level");
  EXPECT_EQ(ShowPanel(), "Restart Menu");
}

TEST_F(AdsGateTest, TheMenuAdButtonLoadsTheMenuUnderTheInterstitialWhichClosesAfterItsCountdown) {
  AdsGate::reklamSayisi = 2;
  Load("level");
  ASSERT_EQ(ShowPanel(), "RestartAds MenuAds");
  Gate().menuWithAdsMethod();
  rt.RunFrame(cFrame);
  EXPECT_EQ(rt.ActiveScene().Name(), "menu");
  engine::ads::HouseInterstitial* ad = engine::ads::Service::Current(rt);
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(ad->Close()) << "not before the countdown";
  rt.GetTime().SetScale(0.0f);  // a paused game does not hold the countdown up
  rt.RunSeconds(5.1f);
  EXPECT_TRUE(ad->CanClose());
  ASSERT_NE(ad->CloseButton(), nullptr);
  ad->CloseButton()->Press();
  rt.RunFrame(cFrame);
  EXPECT_EQ(engine::ads::Service::Current(rt), nullptr);
  EXPECT_EQ(engine::ads::Service::ShownCount(), 1);
}

TEST_F(AdsGateTest, WithoutIdentifiersNothingIsShownButTheRequestIsCounted) {
  engine::LogCapture log(true);
  engine::ads::AdSettings none;  // no AppId: the service stays off
  EXPECT_FALSE(engine::ads::Service::Initialize(none));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no AppId"), 1);
  EXPECT_FALSE(engine::ads::Service::ShowInterstitial(rt, "unit"));
  EXPECT_EQ(engine::ads::Service::RequestCount(), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "not shown: the service is not initialised (request 1)"), 1);
  EXPECT_EQ(engine::ads::Service::Current(rt), nullptr);
}

}  // namespace
}  // namespace rovan_test
