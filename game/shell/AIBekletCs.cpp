#include "game/shell/AIBekletCs.h"

#include <vector>

#include "engine/core/SceneObject.h"

void AIBekletCs::OnStart() { StartSequence(Bekle()); }

engine::Sequence AIBekletCs::Bekle() {
  co_await engine::Seconds(cDelay);
  // Activation runs creation calls, which may add children: take the list first.
  std::vector<engine::Ref<engine::SceneObject>> children;
  for (const auto& child : Owner().Children()) children.emplace_back(child.get());
  for (const auto& child : children)
    if (engine::SceneObject* o = child.Live()) o->SetActive(true);
}
