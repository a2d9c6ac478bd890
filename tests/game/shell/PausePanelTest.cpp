// The level's pause panel: Escape opens it and freezes the game, Escape again
// gives back the time scale it found (slow motion stays slow), and leaving
// the level from the open panel never leaves the next scene frozen.
#include "ShellFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/replay/ReplaySystem.h"
#include "engine/ui/Label.h"
#include "game/replay/GameReplayTypes.h"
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

// The panel with its replay view and a box that moves every frame, recorded by
// the runtime's replay system.
constexpr const char* cLevelWithReplay = R"([
  {"name": "Box"},
  {"name": "Shell", "components": [{"type": "PausePanel", "fields": {"Panel": {"ref": 1}, "Title": {"ref": 2},
      "ResumeBtn": {"ref": 3}, "PauseBtn": {"ref": 4}, "ReplayBtn": {"ref": 5}, "Replay": {"ref": 6}}}],
   "children": [{"name": "PauseBtn", "id": 4},
                {"name": "Panel", "id": 1, "active": false, "children": [
                  {"name": "Title", "id": 2, "components": [{"type": "Label"}]}, {"name": "Resume", "id": 3},
                  {"name": "Replay", "id": 5}]},
                {"name": "Replay", "components": [{"type": "ReplayCamera"}, {"type": "ReplayView", "id": 6,
                   "fields": {"View": {"ref": 7}}}],
                 "children": [{"name": "ReplayView", "id": 7, "active": false}]}]}
])";

class PausePanelReplayTest : public ShellTest {
 protected:
  PausePanelReplayTest() {
    Rovan::RegisterGameReplayTypes();
    replay = &engine::ReplaySystem::Of(rt);
    Build({{"level", [this](engine::Scene& s) {
              EXPECT_EQ(engine::SceneFile::Load(engine::Json::parse(cLevelWithReplay), "level", rt.Assets(), &s, nullptr), 0);
            }}});
    Load("level");
    rt.RunFrame(cFrame);
  }
  void Drive(int frames) {
    engine::Transform& box = Named("Box")->GetTransform();
    for (int i = 0; i < frames; ++i) {
      box.SetPosition(box.Position() + engine::Vector3(0.0f, 0.0f, 0.1f));
      rt.RunFrame(cFrame);
    }
  }
  Rovan::PausePanel& Panel() { return *Named("Shell")->GetComponent<Rovan::PausePanel>(); }
  bool Shown(const char* name) { return Named(name)->ActiveInHierarchy(); }
  engine::ReplaySystem* replay = nullptr;
};

// Replay only once a replay can be shown; it hides the panel's card and takes
// the keys (Escape goes back to the panel, still paused, not to the game); the
// second Escape resumes at the scale the panel found.
TEST_F(PausePanelReplayTest, ReplayShowsOnceRecordedTakesTheKeysAndBackReturnsToThePausedPanel) {
  Key(engine::KeyCode::Escape);
  ASSERT_TRUE(Panel().IsOpen());
  EXPECT_FALSE(Shown("Replay")) << "nothing recorded yet";
  Key(engine::KeyCode::P);
  EXPECT_FALSE(replay->Active());
  Key(engine::KeyCode::Escape);
  ASSERT_FALSE(Panel().IsOpen());

  rt.GetTime().SetScale(0.5f);
  Drive(150);  // 1.25 s of game time
  Key(engine::KeyCode::Escape);
  EXPECT_TRUE(Shown("Replay"));
  Key(engine::KeyCode::P);
  EXPECT_TRUE(replay->Active());
  EXPECT_TRUE(Panel().ReplayOpen());
  EXPECT_FALSE(Shown("Panel")) << "the card makes way for the replay";
  EXPECT_TRUE(Shown("ReplayView"));
  const double fixed = rt.GetTime().FixedTime();
  rt.RunFrames(30, cFrame);
  EXPECT_GT(replay->Time(), 0.4) << "playing on real time";
  EXPECT_DOUBLE_EQ(rt.GetTime().FixedTime(), fixed) << "the game stays frozen";

  Key(engine::KeyCode::Escape);
  EXPECT_FALSE(replay->Active());
  EXPECT_TRUE(Panel().IsOpen()) << "back to the panel, not to the game";
  EXPECT_TRUE(Shown("Panel"));
  EXPECT_FALSE(Shown("ReplayView"));
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.0f);
  Key(engine::KeyCode::Escape);
  EXPECT_FALSE(Panel().IsOpen());
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.5f);

  // P while driving pauses and opens the replay at once; Resume from there is not possible until Back.
  Key(engine::KeyCode::P);
  EXPECT_TRUE(Panel().IsOpen());
  EXPECT_TRUE(replay->Active());
  Key(engine::KeyCode::Escape);
  Key(engine::KeyCode::Escape);
  EXPECT_FALSE(Panel().IsOpen());
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.5f);
}

// The same with a gamepad: Start pauses, X opens the replay, A pauses it, the
// right bumper steps the speed up, Y rewinds, B goes back to the panel and B
// again resumes.
TEST_F(PausePanelReplayTest, AGamepadDrivesTheReplay) {
  auto& input = engine::InputSystem::Of(rt);
  engine::InputEvent connect = engine::InputEvent::Of(engine::InputEventKind::PadConnection);
  connect.down = true;
  connect.name = "Test pad";
  input.Inject(connect);
  auto press = [&](engine::GamepadButton b) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::PadButton);
    e.button = b;
    e.down = true;
    input.Inject(e);
    rt.RunFrame(cFrame);
    e.down = false;
    input.Inject(e);
    rt.RunFrame(cFrame);
  };
  Drive(90);
  press(engine::GamepadButton::Start);
  ASSERT_TRUE(Panel().IsOpen());
  press(engine::GamepadButton::X);
  ASSERT_TRUE(replay->Active());
  rt.RunFrames(20, cFrame);
  press(engine::GamepadButton::A);
  EXPECT_FALSE(replay->Playing());
  EXPECT_GT(replay->Time(), 0.2);
  press(engine::GamepadButton::RightShoulder);
  EXPECT_FLOAT_EQ(replay->Speed(), 2.0f);
  press(engine::GamepadButton::LeftShoulder);
  press(engine::GamepadButton::LeftShoulder);
  EXPECT_FLOAT_EQ(replay->Speed(), 0.5f);
  press(engine::GamepadButton::Y);
  EXPECT_DOUBLE_EQ(replay->Time(), 0.0);
  press(engine::GamepadButton::B);
  EXPECT_FALSE(replay->Active());
  EXPECT_TRUE(Panel().IsOpen());
  press(engine::GamepadButton::B);
  EXPECT_FALSE(Panel().IsOpen());
}

}  // namespace
}  // namespace rovan_test
