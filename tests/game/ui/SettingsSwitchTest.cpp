// The frame-rate and quality buttons: platform default cap and its toggle,
// quality cycling with the wrap, persistence under "Quality" across runs, and
// the clamp of a stored index outside the level list. Clicks go through the
// Button on the switch's object.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "GameUiFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "game/ui/QualitySwitch.h"
#include "game/ui/TargetFrameSwitch.h"

using namespace engine;
using Rovan::UI::QualitySwitch;
using Rovan::UI::TargetFrameSwitch;

namespace {

// Only the names are set; the other fields keep their defaults. Four levels make 3 the last valid
// index, one more than the built-in list allows.
std::vector<QualityLevel> FourLevels() {
  std::vector<QualityLevel> levels(4);
  const char* names[] = {"Low", "Medium", "High", "Ultra"};
  for (int i = 0; i < 4; ++i) levels[i].name = names[i];
  return levels;
}

class SettingsSwitchTest : public rovan_test::GameUiTest {
 protected:
  /// A button with a label and the switch T on it; runs the first frame.
  template <class T>
  T& Switch(Runtime& runtime) {
    SceneObject& o = runtime.ActiveScene().CreateObject("Switch");
    // The object stays inactive until CurrentFpsText is set, so the switch never becomes active
    // without its label.
    o.SetActive(false);
    // Both pointers are non-owning and are replaced by each Switch call. After a scene reset or
    // the end of the runtime they must not be used until Switch has run again.
    button = &o.AddComponent<ui::Button>();
    label = &o.AddComponent<ui::Label>();
    T& s = o.AddComponent<T>();
    s.CurrentFpsText = label;
    o.SetActive(true);
    // One frame lets the switch start up and write its text before a test reads the label.
    runtime.RunFrame(cFrame);
    return s;
  }
  // No frame runs between the press and the read, so the switch has to update its text within the
  // press itself.
  std::string Click() {
    button->Press();
    return label->Text();
  }

  ui::Button* button = nullptr;
  ui::Label* label = nullptr;
};

TEST_F(SettingsSwitchTest, FrameRateCapStartsFromThePlatformAndToggles) {
  struct Case {
    bool mobile;
    int first;
    int second;
  };
  for (const Case c : {Case{true, 30, 60}, Case{false, 60, 30}}) {
    SCOPED_TRACE(c.mobile ? "phone" : "desktop");
    Application::SetMobilePlatform(c.mobile);
    // 45 is neither expected cap, so a 30 or 60 read afterwards must have been set by the switch.
    Application::SetTargetFrameRate(45);
    rt.ResetScene();
    Switch<TargetFrameSwitch>(rt);
    EXPECT_EQ(Application::TargetFrameRate(), c.first);
    EXPECT_EQ(label->Text(), "Max FPS: " + std::to_string(c.first));
    EXPECT_EQ(Click(), "Max FPS: " + std::to_string(c.second));
    EXPECT_EQ(Click(), "Max FPS: " + std::to_string(c.first));
    EXPECT_EQ(Application::TargetFrameRate(), c.first);
  }
}

TEST_F(SettingsSwitchTest, QualityCyclesWrapsAndIsStoredUnderQuality) {
  Quality::SetLevels({});  // the built-in Low / Medium / High
  // Starting at 1 of three levels, the first click gives 2 and the second wraps to 0.
  Quality::Set(1);
  Switch<QualitySwitch>(rt);
  EXPECT_FALSE(rt.GetPrefs().HasKey("Quality")) << "nothing stored before a click";
  EXPECT_EQ(label->Text(), "Quality: Medium");
  EXPECT_EQ(Click(), "Quality: High");
  EXPECT_EQ(Quality::Current(), 2);
  EXPECT_EQ(rt.GetPrefs().GetInt("Quality", -1), 2);
  EXPECT_EQ(Click(), "Quality: Low");
  EXPECT_EQ(rt.GetPrefs().GetInt("Quality", -1), 0);
  EXPECT_EQ(QualitySwitch::QualityIndex(), 0);
}

TEST_F(SettingsSwitchTest, TheStoredLevelIsAppliedOnTheNextRun) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rovan_quality_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Quality::SetLevels(FourLevels());
  {
    Runtime run;
    // The store is replaced before the switch is created, so its start-up already reads this file.
    run.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
    run.GetPrefs().SetInt("Quality", 3);
    Switch<QualitySwitch>(run);
    EXPECT_EQ(Quality::Current(), 3);
    EXPECT_EQ(label->Text(), "Quality: Ultra");
    EXPECT_EQ(Click(), "Quality: Low") << "past the last level the cycle wraps to 0";
  }
  // The quality level is process-wide and outlives the first runtime. Setting 2 here means the 0
  // expected below can only come from the stored file.
  Quality::Set(2);
  {
    Runtime run;
    run.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
    Switch<QualitySwitch>(run);
    EXPECT_EQ(Quality::Current(), 0);
    EXPECT_EQ(label->Text(), "Quality: Low");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsSwitchTest, AStoredIndexOutsideTheLevelsIsClampedAndRepaired) {
  struct Case {
    int stored;
    int used;
    const char* text;
    const char* afterClick;
  };
  Quality::SetLevels(FourLevels());
  // With valid indices 0 to 3, 7 clamps to 3 and a click wraps to 0, while -2 clamps to 0 and a
  // click moves on to 1.
  for (const Case c : {Case{7, 3, "Quality: Ultra", "Quality: Low"}, Case{-2, 0, "Quality: Low", "Quality: Medium"}}) {
    SCOPED_TRACE(c.stored);
    rt.ResetScene();
    // 1 differs from both clamped results, so the later check on the current level shows that the
    // switch applied it.
    Quality::Set(1);
    rt.GetPrefs().SetInt("Quality", c.stored);
    EXPECT_EQ(QualitySwitch::QualityIndex(), c.used);
    // Capture begins after the direct QualityIndex call, so the count covers only what the switch
    // logs while starting.
    LogCapture log;
    Switch<QualitySwitch>(rt);
    EXPECT_EQ(log.Count(LogLevel::Error, "outside the 4 quality levels"), 1);
    EXPECT_EQ(Quality::Current(), c.used);
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_EQ(rt.GetPrefs().GetInt("Quality"), c.used) << "the store holds a valid level again";
    EXPECT_EQ(Click(), c.afterClick);
  }
}

}  // namespace
