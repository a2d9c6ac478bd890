// The main menu: gamepad drop-downs that never give one pad to both players
// (through the drop-downs' authored change calls), the stored choices, Escape
// with one and with two scenes in the build, scene buttons and the help text.
#include "ShellFixture.h"
#include "engine/app/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/player/CarControllerInput.h"
#include "game/core/B.h"
#include "game/shell/Menu.h"
#include "game/shell/MenuInput.h"
#include "engine/input/Haptics.h"
#include "game/effects/EngineSoundBridge.h"
#include "game/shell/ShellOptions.h"

namespace rovan_test {
namespace {

// The scene is joined from two raw strings with the CanHideMainMenu value between them. The refs
// tie it together: each drop-down passes its value to its own change method on object 10, the
// menu, which in turn refers back to both drop-downs, the panels and the help text. The scene name
// "track" has to match the one registered in Scenes.
std::string MenuJson(bool canHide) {
  return std::string(R"([
  {"name": "Main", "id": 1},
  {"name": "Split", "id": 2, "children": [
    {"name": "P1", "id": 3, "components": [{"type": "Dropdown", "fields": {"Options": ["None", "1", "2", "3"],
      "OnValueChanged": [{"Target": {"ref": 10}, "Method": "OnChangeGamepadP1", "Argument": "Value"}]}}]},
    {"name": "P2", "id": 4, "components": [{"type": "Dropdown", "fields": {"Options": ["None", "1", "2", "3"],
      "OnValueChanged": [{"Target": {"ref": 10}, "Method": "OnChangeGamepadP2", "Argument": "Value"}]}}]}]},
  {"name": "Help", "id": 5},
  {"name": "TrackButton", "id": 6, "components": [{"type": "Button"}]},
  {"name": "Menu", "id": 10, "components": [{"type": "Menu", "fields": {
    "ButtonScenes": [{"Btn": {"ref": 6}, "Scene": {"SceneName": "track"}}],
    "CanHideMainMenu": )") + (canHide ? "true" : "false") + R"(, "MainParent": {"ref": 1}, "SplitScreenParent": {"ref": 2},
    "GamepadPlayer1": {"ref": 3}, "GamepadPlayer2": {"ref": 4}, "HelpTextGO": {"ref": 5}, "CursorMode": "Locked"}}]}
])";
}

class MenuTest : public ShellTest {
 protected:
  // The platform flag is set through a static call, so it is put back here; otherwise the phone
  // test would hide the keyboard help in later tests.
  ~MenuTest() override { engine::Application::SetMobilePlatform(false); }
  // Registers the menu alone or, with a count above 1, the menu and "track", then loads the menu
  // and runs one frame. Preferences and the platform flag have to be set before this call if the
  // menu is to start with them.
  void Scenes(bool canHide, int count) {
    std::vector<std::pair<std::string, std::function<void(engine::Scene&)>>> list = {
        {"menu", [this, canHide](engine::Scene& s) {
           EXPECT_EQ(engine::SceneFile::Load(engine::Json::parse(MenuJson(canHide)), "menu", rt.Assets(), &s, nullptr), 0);
         }}};
    if (count > 1) list.push_back({"track", [](engine::Scene& s) { s.CreateObject("Track"); }});
    Build(list);
    Load("menu");
    rt.RunFrame(cFrame);
  }
  engine::SceneObject* Root(const char* name) { return Named(name); }
  // Any number other than 1 means player 2. The result is dereferenced unchecked, so the menu
  // scene must be loaded.
  engine::ui::Dropdown& Pad(int player) {
    return *Named(player == 1 ? "P1" : "P2")->GetComponent<engine::ui::Dropdown>();
  }
  void ShowSplit() { Named("Split")->SetActive(true); }
};

// A drop-down's value is its option index: 0 is "None" and 1 to 3 are the pads. In the first case
// player 2 shows pad 2, player 1 chooses 2, and player 2 falls back to 0.
TEST_F(MenuTest, ChoosingAPadTheOtherPlayerShowsResetsTheOtherToNone) {
  struct Case {
    int p1, p2;   // shown before
    int player;   // who chooses
    int value;
    int expectP1, expectP2;
  };
  const Case cases[] = {
      {0, 2, 1, 2, 2, 0},  // the rule's own example
      {0, 1, 1, 2, 2, 1},  // a different pad: the other stays
      {3, 0, 2, 3, 0, 3},  // the same from player 2's side
      {2, 2, 1, 0, 0, 2},  // "none" never takes a pad away
  };
  Scenes(false, 1);
  ShowSplit();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " chooses " + std::to_string(c.value));
    // The starting values are set without notifying, because the change calls would already apply
    // the rule. That also allows the last case to start with both players on pad 2. Only the
    // SetValue below goes through the menu.
    Pad(1).SetValueWithoutNotify(c.p1);
    Pad(2).SetValueWithoutNotify(c.p2);
    Pad(c.player).SetValue(c.value);
    EXPECT_EQ(Pad(1).Value(), c.expectP1);
    EXPECT_EQ(Pad(2).Value(), c.expectP2);
  }
  // The last chooser's value and every reset went through the store and the input's statics.
  Pad(1).SetValueWithoutNotify(0);
  Pad(2).SetValueWithoutNotify(3);
  // Player 1 takes the pad that player 2 shows, so the result is 3 and 0. Player 2 chose 3 in the
  // third case, so the stored 0 has to come from the reset.
  Pad(1).SetValue(3);
  EXPECT_EQ(rt.GetPrefs().GetInt("GamePadP1"), 3);
  EXPECT_EQ(rt.GetPrefs().GetInt("GamePadP2"), 0);
  EXPECT_EQ(Rovan::CarControllerInput::GamepadP1no, 3);
  EXPECT_EQ(Rovan::CarControllerInput::GamepadP2no, 0);
  EXPECT_EQ(Rovan::Menu::LastSelectedGamepadP1(), 3);
}

TEST_F(MenuTest, TheStoredChoicesAreShownAgainAndTheOptionsAreStored) {
  // Stored before the scene is loaded, because the menu reads it when it starts. Player 2 has no
  // stored choice and shows 0.
  rt.GetPrefs().SetInt("GamePadP1", 2);
  Scenes(false, 1);
  EXPECT_EQ(Pad(1).Value(), 2);
  EXPECT_EQ(Pad(2).Value(), 0);
  EXPECT_EQ(Rovan::CarControllerInput::GamepadP1no, 2);

  // The settings panel's units: stored, and every speed readout follows.
  engine::SceneObject& panel = rt.ActiveScene().CreateObject("Options");
  // The panel stays inactive while its drop-downs are created and assigned, so that ShellOptions
  // starts with all its references set once the panel is activated.
  panel.SetActive(false);
  auto& units = Child(panel, "Units").AddComponent<engine::ui::Dropdown>();
  units.SetOptions({"km/h", "mph"});
  auto& options = panel.AddComponent<Rovan::ShellOptions>();
  options.Units = &units;
  // The rumble choice: one drop-down for the on/off and strength settings; a
  // stored strength shows as the nearest choice.
  rt.GetPrefs().SetInt("HapticsStrength", 65);
  auto& rumble = Child(panel, "Rumble").AddComponent<engine::ui::Dropdown>();
  rumble.SetOptions({"Off", "Light", "Medium", "Full"});
  options.Rumble = &rumble;
  // The engine sound: a stored 1 shows as synthesised.
  rt.GetPrefs().SetInt(Rovan::EngineSoundSetting::cKey, 1);
  auto& engineSound = Child(panel, "EngineSound").AddComponent<engine::ui::Dropdown>();
  // The options come from the setting's own list, so an index in the drop-down is also the number
  // that is stored.
  engineSound.SetOptions({std::begin(Rovan::EngineSoundSetting::cChoices), std::end(Rovan::EngineSoundSetting::cChoices)});
  options.EngineSound = &engineSound;
  panel.SetActive(true);
  rt.RunFrame(cFrame);
  EXPECT_EQ(units.Value(), 0);
  // Index 2 is "Medium": the stored 65 matches no choice exactly and is nearer to it than to
  // "Light", which stands for 40.
  EXPECT_EQ(rumble.Value(), 2);
  EXPECT_EQ(engineSound.Value(), 1);
  engineSound.SetValue(0);
  EXPECT_EQ(rt.GetPrefs().GetInt("EngineSound", 1), 0);
  engineSound.SetValue(1);
  EXPECT_EQ(rt.GetPrefs().GetInt("EngineSound"), 1);
  engine::Haptics& haptics = engine::Haptics::Of(rt);
  rumble.SetValue(0);
  // The fallback is 1, so a missing key would fail here; a 0 can only have been stored.
  EXPECT_EQ(rt.GetPrefs().GetInt("Haptics", 1), 0);
  EXPECT_FALSE(haptics.Enabled()) << "off applies at once";
  rumble.SetValue(1);
  EXPECT_EQ(rt.GetPrefs().GetInt("Haptics"), 1);
  // "Light" is stored as the whole number 40 and applied as the fraction 0.4.
  EXPECT_EQ(rt.GetPrefs().GetInt("HapticsStrength"), 40);
  EXPECT_TRUE(haptics.Enabled());
  EXPECT_FLOAT_EQ(haptics.Strength(), 0.4f);
  units.SetValue(1);
  EXPECT_EQ(rt.GetPrefs().GetInt("Units"), 1);
  EXPECT_EQ(Rovan::B::Measurement(), Rovan::MeasurementSystem::Mile);
  // Clears the choice made by the drop-down. Without this the next check would still see miles
  // from before and prove nothing about ApplyStored reading the preference.
  Rovan::B::SetMeasurementChoice(std::nullopt);
  Rovan::ShellOptions::ApplyStored();  // what the next start does
  EXPECT_EQ(Rovan::B::Measurement(), Rovan::MeasurementSystem::Mile);
  // The choice is static, so it is cleared again to keep miles out of later tests.
  Rovan::B::SetMeasurementChoice(std::nullopt);
}

TEST_F(MenuTest, EscapeTogglesTheMenuWithTwoScenesAndOnlyHidesItWithOne) {
  struct Case {
    int scenes;
    std::vector<bool> visibleAfterEachEscape;
  };
  // Both cases begin hidden. With two scenes Escape shows, hides and shows the menu; with one
  // scene no press ever brings it up.
  for (const Case& c : {Case{2, {true, false, true}}, Case{1, {false, false, false}}}) {
    SCOPED_TRACE(std::to_string(c.scenes) + " scenes");
    // Builds and loads the menu anew, so the second case does not inherit the visibility the first
    // one ended with.
    Scenes(true, c.scenes);
    EXPECT_FALSE(Root("Main")->ActiveSelf()) << "CanHideMainMenu starts hidden";
    EXPECT_FALSE(Root("Split")->ActiveSelf()) << "the split-screen panel is hidden at start";
    for (bool visible : c.visibleAfterEachEscape) {
      Key(engine::KeyCode::Escape);
      EXPECT_EQ(Root("Main")->ActiveSelf(), visible);
    }
  }
}

TEST_F(MenuTest, WithoutCanHideTheMenuStaysAndSceneButtonsLoadTheirScene) {
  // Two scenes, because the button's target "track" has to be in the build list.
  Scenes(false, 2);
  EXPECT_TRUE(Root("Main")->ActiveSelf());
  Key(engine::KeyCode::Escape);
  EXPECT_TRUE(Root("Main")->ActiveSelf());
  EXPECT_TRUE(Root("Help")->ActiveSelf()) << "the keyboard help stays on the desktop";
  Root("TrackButton")->GetComponent<engine::ui::Button>()->Press();
  // The press only requests the load; the scene changes during the next frame.
  rt.RunFrame(cFrame);
  EXPECT_EQ(rt.ActiveScene().Name(), "track");
}

TEST_F(MenuTest, OnAPhoneTheKeyboardHelpIsHidden) {
  // Set before the scene is loaded, since the menu decides about the help text when it starts.
  engine::Application::SetMobilePlatform(true);
  Scenes(false, 1);
  EXPECT_FALSE(Root("Help")->ActiveSelf());
}

}  // namespace
}  // namespace rovan_test

namespace rovan_test {
namespace {

// Keyboard and gamepad drive the menu's own buttons: each press is the button's click.
TEST_F(ShellTest, MenuKeysAndGamepadPressTheMenuButtons) {
  engine::SceneObject& root = rt.ActiveScene().CreateObject("MenuUI");
  // Inactive until the buttons and the settings panel are assigned, so MenuInput does not start
  // with empty references.
  root.SetActive(false);
  std::string clicks;
  auto button = [&](const char* name, char tag) {
    auto& b = Child(root, name).AddComponent<engine::ui::Button>();
    // The tag is captured by value because the parameter is gone when the click comes; clicks is
    // shared by reference and records the order of presses.
    b.OnClick().Add([&clicks, tag]() { clicks += tag; });
    return &b;
  };
  auto& input = root.AddComponent<Rovan::MenuInput>();
  input.PrevBtn = button("Prev", '<');
  input.NextBtn = button("Next", '>');
  input.PlayBtn = button("Play", 'P');
  engine::SceneObject& settings = Child(root, "Settings", false);
  input.SettingsPanel = &settings;
  root.SetActive(true);
  rt.RunFrame(cFrame);

  Key(engine::KeyCode::RightArrow);
  Key(engine::KeyCode::LeftArrow);
  Key(engine::KeyCode::Return);
  // Right presses Next, Left presses Prev and Return presses Play, in that order.
  EXPECT_EQ(clicks, "><P");

  auto& system = engine::InputSystem::Of(rt);
  engine::InputEvent connect = engine::InputEvent::Of(engine::InputEventKind::PadConnection);
  // On a connection event, down means that the pad was plugged in. The frame after it lets the
  // connection be processed before the first button arrives.
  connect.down = true;
  connect.name = "Test pad";
  system.Inject(connect);
  rt.RunFrame(cFrame);
  // Press and release each get their own frame, so the press is seen as a separate event and the
  // same button can be used again, as A is below.
  auto pad = [&](engine::GamepadButton b) {
    for (bool down : {true, false}) {
      engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::PadButton);
      e.button = b;
      e.down = down;
      system.Inject(e);
      rt.RunFrame(cFrame);
    }
  };
  clicks.clear();
  pad(engine::GamepadButton::DpadRight);
  pad(engine::GamepadButton::DpadLeft);
  pad(engine::GamepadButton::Y);
  EXPECT_TRUE(settings.ActiveSelf()) << "Y opens the settings";
  pad(engine::GamepadButton::A);
  // A was pressed with the settings open and added no 'P'. The same press after B has closed them
  // does, which shows that the panel alone held it back.
  EXPECT_EQ(clicks, "><") << "Play waits while the settings are open";
  pad(engine::GamepadButton::B);
  EXPECT_FALSE(settings.ActiveSelf()) << "B closes them";
  pad(engine::GamepadButton::A);
  EXPECT_EQ(clicks, "><P");
}

}  // namespace
}  // namespace rovan_test
