#pragma once
// A runtime with the shell's types and a build list of scenes made in code,
// so loads by name and by build index run through the real runtime. Each
// test starts from the process-wide state of a fresh start (chosen car,
// ad counter, advertising service).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiRegistration.h"
#include "game/shell/AdsGate.h"
#include "game/shell/CarSelection.h"
#include "game/shell/GameShellTypes.h"
#include "kits/ads/Service.h"

namespace rovan_test {

class ShellTest : public GameTest {
 protected:
  static constexpr float cFrame = 1.0f / 60.0f;

  ShellTest() {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGameShellTypes();
    CarSelection::currentCar = 0;
    AdsGate::reklamSayisi = 0;
    engine::ads::Service::Reset();
  }
  ~ShellTest() override { rt.GetTime().SetScale(1.0f); }

  /// Scenes of the build list, in index order.
  void Build(std::vector<std::pair<std::string, std::function<void(engine::Scene&)>>> scenes) {
    std::vector<engine::SceneEntry> entries;
    for (auto& [name, build] : scenes) entries.push_back({name, "", build});
    rt.SetBuildScenes(std::move(entries));
  }
  void Load(const std::string& name) {
    ASSERT_TRUE(rt.LoadScene(name));
    ASSERT_TRUE(rt.ApplyPendingSceneLoad());
  }
  static engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name, bool active = true) {
    engine::SceneObject& o = parent.GetScene()->CreateObject(name);
    o.SetActive(active);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    return o;
  }
  /// Indices of the active children of `parent`.
  static std::vector<int> ActiveChildren(const engine::SceneObject& parent) {
    std::vector<int> out;
    for (size_t i = 0; i < parent.Children().size(); ++i)
      if (parent.Children()[i]->ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  /// The first object of the active scene with that name, inactive ones included.
  engine::SceneObject* Named(std::string_view name) {
    engine::SceneObject* found = nullptr;
    for (const auto& root : rt.ActiveScene().Roots()) {
      root->VisitPreorder(engine::Inactive::Include, [&](const engine::SceneObject& o) {
        if (o.Name() == name) found = const_cast<engine::SceneObject*>(&o);
        return found == nullptr;
      });
      if (found) break;
    }
    return found;
  }
  void Key(engine::KeyCode k) {
    auto& input = engine::InputSystem::Of(rt);
    input.Inject(engine::InputEvent::KeyEvent(k, true));
    rt.RunFrame(cFrame);
    input.Inject(engine::InputEvent::KeyEvent(k, false));
    rt.RunFrame(cFrame);
  }
};

}  // namespace rovan_test
