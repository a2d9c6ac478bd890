// Drop-downs, sliders, the over-the-interface query and loading UI objects
// from scene data.
#include "UiFixture.h"

#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRegistration.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::test;

namespace {

class ControlsTest : public UiTest {
 protected:
  // Runs a frame after the press and another after the lift, so that a control sees them as
  // separate steps.
  void Tap(Vector2 p) {
    Down(0, p);
    Frame();
    Lift(0);
    Frame();
  }
};

TEST_F(ControlsTest, DropdownValueSetByCodeRaisesTheChangeListeners) {
  SceneObject& p1Object = Box("GamepadP1", Vector2(100, 400), Vector2(200, 40));
  SceneObject& p2Object = Box("GamepadP2", Vector2(400, 400), Vector2(200, 40));
  auto& p1 = p1Object.AddComponent<Dropdown>();
  auto& p2 = p2Object.AddComponent<Dropdown>();
  p1.SetOptions({"None", "Pad 1", "Pad 2"});
  p2.SetOptions({"None", "Pad 1", "Pad 2"});
  std::vector<std::string> heard;
  // Choosing a pad for player 1 frees it for player 2, through player 2's own listener.
  p1.OnValueChanged().Add([&](int v) {
    // Logged before player 2 is touched, so the nested p2 entry follows this one. The v != 0 test
    // lets both players stay on "None".
    heard.push_back("p1=" + std::to_string(v));
    if (v != 0 && p2.Value() == v) p2.SetValue(0);
  });
  p2.OnValueChanged().Add([&](int v) { heard.push_back("p2=" + std::to_string(v)); });

  p2.SetValue(1);
  // Player 2 already holds pad 1, so this one call logs "p1=1" and then, from inside the listener,
  // "p2=0".
  p1.SetValue(1);
  EXPECT_EQ(heard, (Calls{"p2=1", "p1=1", "p2=0"}));
  heard.clear();
  p1.SetValue(1);   // same value: silent
  p1.SetValue(9);   // clamped to the last option
  p1.SetValue(-3);  // clamped to the first
  // Moves the value from 0 to 1 unheard, so the choice of row 2 below is a real change.
  p1.SetValueWithoutNotify(1);
  EXPECT_EQ(heard, (Calls{"p1=2", "p1=0"}));
  EXPECT_EQ(p1.Value(), 1);

  // Through the pointer: the list opens below, a tap on a row chooses it and closes the list.
  heard.clear();
  Tap(Vector2(200, 420));
  ASSERT_TRUE(p1.IsExpanded());
  // Rows are 40 high and hang from the box's bottom edge at y = 400. The third spans 280 to 320,
  // and 400 - 80 - 20 = 300 is its middle.
  Tap(Vector2(200, 400 - 40 * 2 - 20));  // the third row, "Pad 2"
  // Player 2 is back on "None", so the listener frees nothing and logs a single entry.
  EXPECT_EQ(heard, Calls{"p1=2"});
  EXPECT_FALSE(p1.IsExpanded());
  // The rows are children of the drop-down's object; the extra frame lets the closed list be
  // removed before the children are counted.
  Frame();
  EXPECT_EQ(p1Object.GetTransform().ChildCount(), 0);
}

TEST_F(ControlsTest, SliderFollowsThePointerAndCode) {
  SceneObject& o = Box("Aggressiveness", Vector2(100, 100), Vector2(400, 40));
  auto& slider = o.AddComponent<Slider>();
  LayoutRect& fill = *Box("Fill", Vector2(0), Vector2(0), &o).GetComponent<LayoutRect>();
  // With no size of its own, the fill is as wide as the value's share of the 400 wide slider: 0.75
  // gives 300.
  fill.SetSizeDelta(Vector2(0.0f));
  slider.SetFillRect(&fill);
  std::vector<float> heard;
  slider.OnValueChanged().Add([&](float v) { heard.push_back(v); });

  // The slider spans x = 100 to 500, so 200 gives (200 - 100) / 400 = 0.25 and 400 gives 0.75. The
  // y of the pointer plays no part.
  Down(0, Vector2(200, 120));  // a quarter along
  Frame();
  Move(0, Vector2(400, 125));  // drag to three quarters
  Frame();
  Lift(0);
  Frame();
  // One call for the press and one for the drag; the lift leaves the value alone and adds none.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[0], 0.25f, 1e-5f);
  EXPECT_NEAR(heard[1], 0.75f, 1e-5f);
  EXPECT_NEAR(fill.Size().x, 300.0f, 1e-3f);

  // 0.75 lies inside the new range and is kept; it is the switch to whole numbers that turns it
  // into 1.
  slider.SetRange(0.0f, 10.0f);
  slider.SetWholeNumbers(true);
  EXPECT_EQ(slider.Value(), 1.0f);  // 0.75 rounded, without notifying
  slider.SetValue(6.4f);
  LogCapture capture;
  // NaN and infinity are each logged as an error and refused, so the last value heard stays 6,
  // rounded from 6.4, and the count stays at three.
  slider.SetValue(std::nanf(""));
  slider.SetValue(INFINITY);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_EQ(heard.back(), 6.0f);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ControlsTest, OverTheInterfaceCountsActiveRaycastTargetsOnly) {
  // Back covers 100 to 350 both ways and Front 200 to 300, so (250, 250) lies over both and (150,
  // 150) over Back alone.
  SceneObject& back = Box("Back", Vector2(100, 100), Vector2(250, 250));
  SceneObject& front = Box("Front", Vector2(200, 200), Vector2(100, 100));
  SceneObject& glass = Box("Glass", Vector2(500, 100), Vector2(100, 100));
  glass.GetComponent<Image>()->SetRaycastTarget(false);
  SceneObject& caption = rt.ActiveScene().CreateObject("Caption");
  caption.GetTransform().SetParent(&canvasObject.GetTransform(), false);
  caption.AddComponent<LayoutRect>().SetSizeDelta(Vector2(100, 100));  // centred on the screen
  caption.AddComponent<Label>().SetText("hint");
  Frame();

  struct Probe {
    Vector2 at;
    bool over;
    const char* topmost;
  };
  const Probe probes[] = {
      {{150, 150}, true, "Back"},
      {{250, 250}, true, "Front"},  // the later sibling is on top
      {{550, 150}, false, nullptr}, // raycast target off
      {{400, 300}, false, nullptr}, // labels are not targets by default
      {{700, 550}, false, nullptr},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.at.x << "," << p.at.y);
    EXPECT_EQ(es.IsPointerOverUI(p.at), p.over);
    Graphic* hit = es.Raycast(p.at);
    // A miss becomes an empty name on both sides, so hits and misses share one comparison.
    EXPECT_EQ(hit ? hit->Owner().Name() : "", p.topmost ? p.topmost : "");
  }
  std::vector<Graphic*> all;
  // The list runs from the topmost element down, so its first entry matches what Raycast returns.
  es.RaycastAll(Vector2(250, 250), all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->Owner().Name(), "Front");
  EXPECT_EQ(all[1]->Owner().Name(), "Back");

  // No frame runs between these changes and the queries after them, so a changed target flag,
  // active state or enabled state has to count at once.
  caption.GetComponent<Label>()->SetRaycastTarget(true);
  EXPECT_TRUE(es.IsPointerOverUI(Vector2(400, 300)));
  front.SetActive(false);
  EXPECT_EQ(es.Raycast(Vector2(250, 250))->Owner().Name(), "Back");
  // Only the image is switched off; its object stays active, yet there is nothing left to hit.
  back.GetComponent<Image>()->SetEnabled(false);
  EXPECT_FALSE(es.IsPointerOverUI(Vector2(250, 250)));

  // A canvas with a higher sort order is on top whatever the creation order.
  SceneObject& popup = rt.ActiveScene().CreateObject("Popup");
  popup.AddComponent<Canvas>().SetSortOrder(5);
  // Covers the whole 800 x 600 screen, including (550, 150), where the glass let the pointer
  // through before.
  Box("Dialog", Vector2(0, 0), Vector2(800, 600), &popup);
  canvasObject.GetComponent<Canvas>()->SetSortOrder(1);
  EXPECT_EQ(es.Raycast(Vector2(550, 150))->Owner().Name(), "Dialog");
  // A finger on the dialog reports that it is over the interface.
  Down(2, Vector2(10, 10));
  Frame();
  // An int argument asks by finger instead of by position. Finger 7 never went down, so it is over
  // nothing.
  EXPECT_TRUE(es.IsPointerOverUI(2));
  EXPECT_FALSE(es.IsPointerOverUI(7));
}

TEST_F(ControlsTest, UiObjectsLoadFromSceneData) {
  // Has to come before the load, which finds component types by the names used in the data.
  RegisterUiTypes();
  const Json objects = Json::parse(R"([
    {"id": 1, "name": "HUD", "components": [
      {"type": "LayoutRect"}, {"type": "Canvas", "fields": {"SortOrder": 2}},
      {"type": "CanvasScaler", "fields": {"ReferenceResolution": [1600, 1200], "MatchWidthOrHeight": 1}}],
     "children": [
      {"id": 2, "name": "Gear", "components": [
        {"type": "LayoutRect", "fields": {"AnchorMin": [1, 0], "AnchorMax": [1, 0], "Pivot": [1, 0],
                                          "AnchoredPosition": [-10, 10, 0], "SizeDelta": [60, 80]}},
        {"type": "Label", "fields": {"Text": "N", "FontSize": 48, "Alignment": "Right", "Color": "#FF8000FF"}}]},
      {"id": 3, "name": "Rev", "components": [
        {"type": "LayoutRect"}, {"type": "Image", "fields": {"FillMethod": "Radial360", "FillAmount": 0.3}},
        {"type": "Button", "fields": {"Interactable": false, "TargetGraphic": {"ref": 3}}}]},
      {"name": "List", "components": [{"type": "LayoutRect"},
        {"type": "Dropdown", "fields": {"Options": ["Low", "High"], "Value": 1, "CaptionText": {"ref": 2}}},
        {"type": "Slider", "fields": {"MinValue": 0, "MaxValue": 5, "Value": 9}}]}]}
  ])");
  LogCapture capture;
  // Starts at -1 so that a final 0 also proves the load callback ran.
  int errors = -1;
  rt.SetBuildScenes({SceneEntry{"hud", "", [&](Scene& scene) {
                       errors = SceneFile::Load(objects, "hud.json", rt.Assets(), &scene, nullptr);
                     }}});
  ASSERT_TRUE(rt.LoadScene("hud"));
  Frame();
  Frame();
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0) << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
  SceneObject* hud = rt.FindObjectByName("HUD");
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->GetComponent<Canvas>()->SortOrder(), 2);
  EXPECT_NEAR(hud->GetComponent<Canvas>()->ScaleFactor(), 0.5f, 1e-5f);  // 600 / 1200
  const Transform* gear = hud->GetTransform().Find("Gear");
  ASSERT_NE(gear, nullptr);
  auto* label = gear->GetComponent<Label>();
  // The data gives this label the text "N". The list's CaptionText refers to its object, id 2, and
  // option 1 is "High", which replaces it.
  EXPECT_EQ(label->Text(), "High");  // the drop-down writes its caption
  EXPECT_EQ(label->Alignment(), TextAlign::Right);
  // The green byte of "#FF8000FF" is hex 80, which is 128.
  EXPECT_EQ(label->GetColor().g, 128.0f / 255.0f);
  // The anchor and pivot are the bottom right corner, (800, 0) in pixels. The offset (-10, 10) is
  // scaled by 0.5 to (-5, 5), giving (795, 5).
  EXPECT_EQ(gear->GetComponent<LayoutRect>()->ScreenPosition(), Vector2(795, 5));
  auto* rev = hud->GetTransform().Find("Rev")->GetComponent<Image>();
  EXPECT_EQ(rev->GetFillMethod(), FillMethod::Radial360);
  EXPECT_FLOAT_EQ(rev->FillAmount(), 0.3f);
  EXPECT_FALSE(rev->GetComponent<Button>()->Interactable());
  auto* list = hud->GetTransform().Find("List");
  EXPECT_EQ(list->GetComponent<Dropdown>()->Value(), 1);
  // The authored 9 is clamped to MaxValue.
  EXPECT_EQ(list->GetComponent<Slider>()->Value(), 5.0f);
}

}  // namespace
