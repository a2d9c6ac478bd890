// Pointer routing: enter/exit/down/up/click for fingers and the mouse, several
// fingers at once, inactive and disabled elements, drags, button subclasses.
#include "UiFixture.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::test;

namespace {

/// Two buttons side by side with a gap: Left [100,200] x [100,200], Right [300,400] x [100,200];
/// Left holds a plain icon; Panel [500,700] x [100,300] holds Child [520,580] x [120,180].
class RoutingTest : public UiTest {
 protected:
  RoutingTest() {
    Record(left);
    Record(right);
    Record(panel);
    Record(child);
    Box("Icon", Vector2(25, 25), Vector2(50, 50), &left);
  }
  SceneObject& left = Box("Left", Vector2(100, 100), Vector2(100, 100));
  SceneObject& right = Box("Right", Vector2(300, 100), Vector2(100, 100));
  SceneObject& panel = Box("Panel", Vector2(500, 100), Vector2(200, 200));
  SceneObject& child = Box("Child", Vector2(20, 20), Vector2(60, 60), &panel);
};

const Vector2 cOnLeft(150, 150), cOnIcon(140, 140), cGap(250, 150), cOnRight(350, 150), cOnChild(550, 150),
    cOnPanel(650, 250), cNowhere(50, 500);

struct Step {
  char op;  ///< D finger 0 down, M finger 0 moves, U finger 0 lifts, H mouse hover, P mouse press, R mouse release.
  Vector2 at;
  Calls expect;
};

struct RoutingCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(RoutingTest, TouchAndMouseFollowTheRoutingTable) {
  const std::vector<RoutingCase> cases = {
      {"slide from left onto right: up goes to the pressed element, no click",
       {{'D', cOnLeft, {"Left:Enter", "Left:Down"}},
        {'M', cOnRight, {"Left:Exit", "Right:Enter"}},
        {'M', cOnRight + Vector2(5, 0), {}},
        {'U', cOnRight, {"Left:Up", "Right:Exit"}}}},
      {"slide off into the gap, then onto the right",
       {{'D', cOnLeft, {"Left:Enter", "Left:Down"}},
        {'M', cGap, {"Left:Exit"}},
        {'M', cOnRight, {"Right:Enter"}},
        {'U', cOnRight, {"Left:Up", "Right:Exit"}}}},
      {"lift over the pressed element clicks, then exits",
       {{'D', cOnLeft, {"Left:Enter", "Left:Down"}}, {'U', cOnLeft, {"Left:Up", "Left:Click", "Left:Exit"}}}},
      {"slide off and back before lifting still clicks",
       {{'D', cOnLeft, {"Left:Enter", "Left:Down"}},
        {'M', cGap, {"Left:Exit"}},
        {'M', cOnLeft, {"Left:Enter"}},
        {'U', cOnLeft, {"Left:Up", "Left:Click", "Left:Exit"}}}},
      {"a press on a plain child goes to the nearest handler up",
       {{'D', cOnIcon, {"Left:Enter", "Left:Down"}},
        {'M', cOnLeft, {}},
        {'U', cOnLeft, {"Left:Up", "Left:Click", "Left:Exit"}}}},
      {"ancestors are entered child first and exited only when left",
       {{'D', cOnChild, {"Child:Enter", "Panel:Enter", "Child:Down"}},
        {'M', cOnPanel, {"Child:Exit"}},
        {'U', cOnPanel, {"Child:Up", "Panel:Exit"}}}},
      {"a press on nothing sends nothing",
       {{'D', cNowhere, {}}, {'M', cOnLeft, {"Left:Enter"}}, {'U', cOnLeft, {"Left:Exit"}}}},
      {"mouse: hover enters, button presses, release clicks without exit",
       {{'H', cOnLeft, {"Left:Enter"}},
        {'P', cOnLeft, {"Left:Down"}},
        {'R', cOnLeft, {"Left:Up", "Left:Click"}},
        {'H', cNowhere, {"Left:Exit"}}}},
      {"mouse: press, drag onto the right and release there",
       {{'H', cOnLeft, {"Left:Enter"}},
        {'P', cOnLeft, {"Left:Down"}},
        {'P', cOnRight, {"Left:Exit", "Right:Enter"}},
        {'R', cOnRight, {"Left:Up"}},
        {'H', cGap, {"Right:Exit"}}}},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.op) {
        case 'D': Down(0, s.at); break;
        case 'M': Move(0, s.at); break;
        case 'U': Move(0, s.at); Lift(0); break;
        case 'H': Mouse(s.at, false); break;
        case 'P': Mouse(s.at, true); break;
        case 'R': Mouse(s.at, false); break;
      }
      EXPECT_EQ(Frame(), s.expect) << "step " << i << " (" << s.op << ")";
    }
    Mouse(cNowhere, false);
    Frame();
  }
}

TEST_F(RoutingTest, EachFingerIsItsOwnPointer) {
  Down(0, cOnLeft);
  Down(3, cOnRight);
  EXPECT_EQ(Frame(), (Calls{"Left:Enter", "Left:Down", "Right:Enter", "Right:Down"}));
  EXPECT_EQ(es.TouchCount(), 2);
  Move(3, cOnLeft);  // finger 3 slides onto the left button while finger 0 holds it
  EXPECT_EQ(Frame(), (Calls{"Right:Exit", "Left:Enter"}));
  Lift(0);
  EXPECT_EQ(Frame(), (Calls{"Left:Up", "Left:Click", "Left:Exit"}));
  // A finger that stops reporting has lifted where it was last seen.
  fingers.clear();
  EXPECT_EQ(Frame(), (Calls{"Right:Up", "Left:Exit"}));
  EXPECT_EQ(es.TouchCount(), 0);
}

TEST_F(RoutingTest, InactiveAndDisabledElementsGetNothing) {
  left.SetActive(false);
  Down(0, cOnLeft);
  EXPECT_EQ(Frame(), Calls{});
  Lift(0);
  EXPECT_EQ(Frame(), Calls{});
  left.SetActive(true);

  // A disabled handler is skipped: the routing goes on up to the panel.
  child.GetComponent<PointerRecorder>()->SetEnabled(false);
  Down(0, cOnChild);
  EXPECT_EQ(Frame(), (Calls{"Panel:Enter", "Panel:Down"}));
  Lift(0);
  EXPECT_EQ(Frame(), (Calls{"Panel:Up", "Panel:Click", "Panel:Exit"}));

  // Deactivating the pressed element: nothing more reaches it, not even the lift.
  Down(0, cOnLeft);
  EXPECT_EQ(Frame(), (Calls{"Left:Enter", "Left:Down"}));
  left.SetActive(false);
  EXPECT_EQ(Frame(), Calls{});
  Lift(0);
  EXPECT_EQ(Frame(), Calls{});
}

/// A button that extends every pointer call and its disable hook, base first.
class HoldButton : public Button {
 public:
  std::vector<std::string> seen;
  bool held = false;
  void OnPointerEnter(const PointerEvent& e) override {
    Button::OnPointerEnter(e);
    seen.push_back(IsHighlighted() ? "enter(highlighted)" : "enter");
  }
  void OnPointerExit(const PointerEvent& e) override {
    Button::OnPointerExit(e);
    seen.push_back(IsHighlighted() ? "exit(highlighted)" : "exit");
  }
  void OnPointerDown(const PointerEvent& e) override {
    Button::OnPointerDown(e);
    seen.push_back(IsPressed() ? "down(pressed)" : "down");
    held = true;
  }
  void OnPointerUp(const PointerEvent& e) override {
    Button::OnPointerUp(e);
    seen.push_back(IsPressed() ? "up(pressed)" : "up");
    held = false;
  }
  void OnDisable() override {
    Button::OnDisable();
    seen.push_back(IsPressed() ? "disable(pressed)" : "disable");
    held = false;
  }
};

TEST_F(RoutingTest, ButtonSubclassesRunTheBaseFirstAndReleaseOnDisable) {
  SceneObject& o = Box("Hold", Vector2(100, 400), Vector2(100, 100));
  auto& b = o.AddComponent<HoldButton>();
  int clicks = 0;
  b.OnClick().Add([&] { ++clicks; });
  Down(0, Vector2(150, 450));
  Down(1, Vector2(160, 450));  // two fingers on one button
  Frame();
  EXPECT_EQ(b.PressCount(), 2);
  Lift(0);
  Frame();
  EXPECT_TRUE(b.IsPressed());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.seen, (Calls{"enter(highlighted)", "down(pressed)", "enter(highlighted)", "down(pressed)",
                           "up(pressed)", "exit(highlighted)"}));
  // The tint follows the state on the image the button drives.
  EXPECT_LT(o.GetComponent<Image>()->Tint().r, 0.9f);

  b.seen.clear();
  o.SetActive(false);  // deactivated while finger 1 holds it
  EXPECT_EQ(b.seen, Calls{"disable"});
  EXPECT_FALSE(b.held);
  Lift(1);
  Frame();
  EXPECT_EQ(b.seen, Calls{"disable"});  // no up or exit after deactivation
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, ClickNeedsAnInteractableButtonAndRunsListenersInOrder) {
  SceneObject& o = Box("Go", Vector2(100, 400), Vector2(100, 100));
  auto& b = o.AddComponent<Button>();
  std::string order;
  b.OnClick().Add([&] { order += "a"; });
  b.OnClick().Add([&] { order += "b"; });
  auto tap = [&](Vector2 down, Vector2 up) {
    Down(0, down);
    Frame();
    Move(0, up);
    Lift(0);
    Frame();
  };
  tap(Vector2(150, 450), Vector2(150, 450));
  EXPECT_EQ(order, "ab");
  tap(Vector2(150, 450), cOnLeft);  // lifted over another element
  tap(cOnLeft, Vector2(150, 450));  // pressed elsewhere, lifted over the button
  EXPECT_EQ(order, "ab");
  b.SetInteractable(false);
  tap(Vector2(150, 450), Vector2(150, 450));
  EXPECT_EQ(order, "ab");
  EXPECT_FLOAT_EQ(o.GetComponent<Image>()->Tint().a, 0.5f);
}

/// Sums drag deltas the way an on-screen stick does.
class DragProbe : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  Calls calls;
  Vector2 sum{0.0f};
  Vector2 pressPosition{0.0f};
  void OnBeginDrag(const PointerEvent& e) override {
    calls.push_back("begin");
    pressPosition = e.pressPosition;
  }
  void OnDrag(const PointerEvent& e) override {
    calls.push_back("drag");
    sum += e.delta;
  }
  void OnEndDrag(const PointerEvent&) override { calls.push_back("end"); }
};

TEST_F(RoutingTest, DragBeginsBeyondTheThresholdAndReportsPixelDeltas) {
  auto& probe = Box("Stick", Vector2(100, 400), Vector2(100, 100)).AddComponent<DragProbe>();
  Down(0, Vector2(150, 450));
  Frame();
  Move(0, Vector2(156, 450));  // 6 px: below the 10 px threshold
  Frame();
  EXPECT_TRUE(probe.calls.empty());
  Move(0, Vector2(163, 450));
  Frame();
  EXPECT_EQ(probe.calls, (Calls{"begin", "drag"}));
  EXPECT_EQ(probe.pressPosition, Vector2(150, 450));
  Frame();  // no movement, no drag call
  Move(0, Vector2(250, 500));  // off the element: drags keep coming
  Frame();
  Lift(0);
  Frame();
  EXPECT_EQ(probe.calls, (Calls{"begin", "drag", "drag", "end"}));
  EXPECT_EQ(probe.sum, Vector2(94, 50));  // from 156 (the frame before the drag began) to 250
}

TEST_F(RoutingTest, NonFiniteSamplesAreIgnored) {
  LogCapture capture;
  Down(0, Vector2(std::nanf(""), 10.0f));
  EXPECT_EQ(Frame(), Calls{});
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_FALSE(es.IsPointerOverUI(Vector2(std::nanf(""), 0.0f)));
  Down(0, cOnLeft);
  EXPECT_EQ(Frame(), (Calls{"Left:Enter", "Left:Down"}));
}

}  // namespace
