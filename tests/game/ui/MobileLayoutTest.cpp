// The mobile rig's layout on the three screen shapes phones come in (16:9,
// 19.5:9 and 4:3): every control of every scheme, the top strip, the
// scheme label, the drawer's handle and the dashboard sit on the screen with
// a margin and overlap nothing else; inside the dashboard the speed digits
// keep clear of the tachometer's rev arc and of their panel's edge.
#include <algorithm>
#include <string>
#include <vector>

#include "MobileRigFixture.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/ui/Image.h"
#include "game/ui/CarStateUI.h"

namespace rovan_test {
namespace {

using engine::Vector2;

struct Box {
  std::string name;
  Vector2 min, max;
};

bool Overlap(const Box& a, const Box& b, float gap) {
  return a.min.x < b.max.x + gap && b.min.x < a.max.x + gap && a.min.y < b.max.y + gap && b.min.y < a.max.y + gap;
}

std::string Describe(const Box& b) {
  return b.name + " [" + std::to_string(int(b.min.x)) + ", " + std::to_string(int(b.min.y)) + " .. " +
         std::to_string(int(b.max.x)) + ", " + std::to_string(int(b.max.y)) + "]";
}

class MobileLayoutTest : public MobileRigTest {
 protected:
  Box Rect(engine::SceneObject& o, const std::string& name) {
    engine::Vector3 c[4];
    o.GetComponent<engine::ui::LayoutRect>()->WorldCorners(c);
    Box b{name, Vector2(1e9f), Vector2(-1e9f)};
    for (const engine::Vector3& p : c) {
      b.min = glm::min(b.min, Vector2(p));
      b.max = glm::max(b.max, Vector2(p));
    }
    return b;
  }
  /// The box round a ring image whatever its turn (the rev arc starts its fill turned).
  Box Circle(engine::SceneObject& o, const std::string& name) {
    const Box b = Rect(o, name);
    const Vector2 c = (b.min + b.max) * 0.5f;
    const float r = 0.5f * o.GetComponent<engine::ui::LayoutRect>()->Size().x * o.GetTransform().LossyScale().x;
    return {name, c - Vector2(r), c + Vector2(r)};
  }
  engine::SceneObject& Hud(const std::string& path) {
    auto* dashboard = rig->Owner().GetComponentInChildren<Rovan::UI::CarStateUI>();
    engine::Transform* t = dashboard->GetTransform().Find(path);
    if (!t) throw std::runtime_error("no dashboard object " + path);
    return t->Owner();
  }
  void Screen(int w, int h) {
    engine::InputEvent e = engine::InputEvent::Of(engine::InputEventKind::ScreenSize);
    e.position = Vector2(static_cast<float>(w), static_cast<float>(h));
    engine::InputSystem::Of(rt).Inject(e);  // the pointer side
    engine::RenderSystem::Of(rt).Backend().SetOutputSize(w, h);  // the drawn side
    Frame(2);
  }
};

TEST_F(MobileLayoutTest, EveryControlFitsWithAMarginAndOverlapsNothingOnThreeScreenShapes) {
  MakeRig();
  const char* schemes[] = {"Buttons", "Steering wheel", "Tilt"};
  const char* strip[] = {"ChangeView", "Lights", "TurnLeft", "Hazard", "TurnRight", "SelectNextControl",
                         "CurrentControlBacking", "GearUp", "GearDown", "ButtonsPanel/OpenButton"};
  struct Shape {
    const char* name;
    int w, h;
  };
  for (const Shape s : {Shape{"16:9", 1920, 1080}, Shape{"19.5:9", 2340, 1080}, Shape{"4:3", 1440, 1080}}) {
    Screen(s.w, s.h);
    // One layout unit in pixels: the canvas scales the 1920 x 1080 reference to the screen.
    const float unit = std::sqrt(s.w / 1920.0f * s.h / 1080.0f);
    const float margin = 10.0f * unit, gap = 12.0f * unit;
    for (const char* scheme : schemes) {
      SCOPED_TRACE(std::string(s.name) + " " + scheme);
      for (int taps = 0; taps < 3 && !Shown(scheme); ++taps) Tap(0, Centre("SelectNextControl"));
      ASSERT_TRUE(Shown(scheme)) << "the cycle button did not reach it";
      std::vector<Box> boxes;
      for (const auto& child : Ui(scheme).Children())
        if (child->ActiveInHierarchy() && child->GetComponent<engine::ui::Image>())
          boxes.push_back(Rect(*child, std::string(scheme) + "/" + child->Name()));
      for (const char* path : strip) boxes.push_back(Rect(Ui(path), path));
      boxes.push_back(Rect(Hud("Dashboard/Backing"), "dashboard panel"));
      boxes.push_back(Circle(Hud("Dashboard/Tachometer/RevArc"), "tachometer"));
      boxes.push_back(Rect(Hud("DamageMap/Backing"), "damage map"));
      for (const Box& b : boxes) {
        EXPECT_TRUE(b.min.x >= margin && b.min.y >= margin && b.max.x <= s.w - margin && b.max.y <= s.h - margin)
            << Describe(b) << " leaves the screen margin";
      }
      for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
          EXPECT_FALSE(Overlap(boxes[i], boxes[j], gap)) << Describe(boxes[i]) << " touches " << Describe(boxes[j]);
      // The label sits on its own backing, inside it.
      const Box label = Rect(Ui("CurrentControlText"), "label"), backing = Rect(Ui("CurrentControlBacking"), "");
      EXPECT_TRUE(label.min.x >= backing.min.x && label.max.x <= backing.max.x && label.min.y >= backing.min.y &&
                  label.max.y <= backing.max.y);
    }
    // The speed read-out keeps inside its panel, clear of the rev arc.
    const Box digits = Rect(Hud("Dashboard/Speed/Value"), "speed digits");
    const Box panel = Rect(Hud("Dashboard/Backing"), "panel"), arc = Circle(Hud("Dashboard/Tachometer/RevArc"), "arc");
    EXPECT_GE(panel.max.x - digits.max.x, 10.0f * unit) << s.name;
    EXPECT_GE(arc.min.x - digits.max.x, 30.0f * unit) << s.name;
  }
}

}  // namespace
}  // namespace rovan_test
