// The level's pause panel: Escape opens it and freezes the game, Escape again
// gives back the time scale it found (slow motion stays slow), and leaving
// the level from the open panel never leaves the next scene frozen.
#include "ShellFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Label.h"
#include "game/shell/PausePanel.h"

namespace rovan_test {
namespace {

constexpr const char* cLevel = R"([
  {"name": "Shell", "components": [{"type": "PausePanel", "fields": {"Panel": {"ref": 1}, "Title": {"ref": 2},
      "ResumeBtn": {"ref": 3}, "PauseBtn": {"ref": 4}}}],
   "children": [{"name": "PauseBtn", "id": 4},
                {"name": "Panel", "id": 1, "active": false, "children": [
                  {"name": "Title", "id": 2, "components": [{"type": "Label"}]}, {"name": "Resume", "id": 3}]}]}
])";

class PausePanelTest : public ShellTest {
 protected:
  PausePanelTest() {
    Build({{"level", [this](engine::Scene& s) {
              EXPECT_EQ(engine::SceneFile::Load(engine::Json::parse(cLevel), "level", rt.Assets(), &s, nullptr), 0);
            }}});
    Load("level");
    rt.RunFrame(cFrame);
  }
  Rovan::PausePanel& Panel() { return *Named("Shell")->GetComponent<Rovan::PausePanel>(); }
};

TEST_F(PausePanelTest, EscapePausesAndResumesToTheScaleItFound) {
  rt.GetTime().SetScale(0.3f);
  Key(engine::KeyCode::Escape);
  EXPECT_TRUE(Panel().IsOpen());
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.0f);
  EXPECT_TRUE(Named("Panel")->ActiveSelf());
  EXPECT_FALSE(Named("PauseBtn")->ActiveSelf());
  EXPECT_EQ(Named("Title")->GetComponent<engine::ui::Label>()->Text(), "Paused");
  const double frozen = rt.GetTime().FixedTime();
  rt.RunFrames(30, cFrame);
  EXPECT_DOUBLE_EQ(rt.GetTime().FixedTime(), frozen) << "no physics while paused";
  Key(engine::KeyCode::Escape);
  EXPECT_FALSE(Panel().IsOpen());
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.3f);
  EXPECT_TRUE(Named("PauseBtn")->ActiveSelf());
}

TEST_F(PausePanelTest, TheEndPanelHasNoResumeAndALoadFromItUnfreezesTheGame) {
  Panel().ShowEnd();
  EXPECT_EQ(Named("Title")->GetComponent<engine::ui::Label>()->Text(), "Your car is wrecked");
  EXPECT_FALSE(Named("Resume")->ActiveSelf());
  Key(engine::KeyCode::Escape);
  EXPECT_TRUE(Panel().IsOpen()) << "no resume from the end panel";
  Panel().RestartLevel();
  rt.RunFrame(cFrame);
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 1.0f);
  EXPECT_FALSE(Panel().IsOpen()) << "a fresh panel in the reloaded level";
}

}  // namespace
}  // namespace rovan_test
