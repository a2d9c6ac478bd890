#pragma once
// The dashboard tests' fixture: the car fixture's runway and cars with the UI
// and player types registered, and the player rig's HUD ("HUD" of
// templates/PlayerController.json) copied into the scene on its own, so that
// its CarStateUI can be bound to a car while the car keeps its scripted driver.
#include <string>
#include <vector>

#include "../vehicle/CarFixture.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/ui/CarStateUI.h"
#include "game/ui/GameUiTypes.h"

namespace rovan_test {

class DashboardTest : public CarTest {
 protected:
  static constexpr const char* cRig = "templates/PlayerController.json";

  DashboardTest() {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGamePlayerTypes();
    Rovan::RegisterGameCameraTypes();
    Rovan::UI::RegisterGameUiTypes();
    Runway();
  }

  /// A copy of the rig's HUD as a scene root; its CarStateUI, not yet bound.
  Rovan::UI::CarStateUI& Hud() {
    const auto* rig = rt.Assets().Load<engine::Template>(cRig);
    if (!rig) throw std::runtime_error("no player rig template");
    const engine::SceneObject* hud = nullptr;
    for (const auto& child : rig->Root().Children())
      if (child->Name() == "HUD") hud = child.get();
    if (!hud) throw std::runtime_error("the rig has no HUD");
    engine::SceneObject* copy = engine::InstantiateObject(*hud);
    auto* ui = copy->GetComponent<Rovan::UI::CarStateUI>();
    if (!ui) throw std::runtime_error("the HUD has no CarStateUI");
    return *ui;
  }

  /// The active wheel icons under the damage map, in hierarchy order.
  static std::vector<engine::ui::Image*> WheelIcons(const Rovan::UI::CarStateUI& ui) {
    std::vector<engine::ui::Image*> icons;
    const engine::ui::Image* tmpl = ui.WheelImageRef.Get();
    if (!tmpl) return icons;
    for (const auto& child : tmpl->Owner().Parent()->Children()) {
      if (!child->ActiveSelf() || child->Name().rfind(tmpl->Owner().Name() + "_", 0) != 0) continue;
      if (auto* image = child->GetComponent<engine::ui::Image>()) icons.push_back(image);
    }
    return icons;
  }

  static void ExpectColor(const engine::Color& actual, const engine::Color& expected, const std::string& what) {
    constexpr float cTolerance = 1e-4f;
    EXPECT_NEAR(actual.r, expected.r, cTolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, cTolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, cTolerance) << what;
    EXPECT_NEAR(actual.a, expected.a, cTolerance) << what;
  }
};

}  // namespace rovan_test
