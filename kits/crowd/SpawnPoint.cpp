#include "kits/crowd/SpawnPoint.h"

#include <cmath>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "kits/crowd/RagdollRig.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"

namespace engine::crowd {

void SpawnPoint::Bind(WalkPath& path, int lane) {
  mPath = Ref<WalkPath>(&path);
  mLane = lane;
  mNextTemplate = lane;  // neighbouring lanes start on different people
  mQueue.reserve(8);
}

void SpawnPoint::queueSpawn(SpawnParams params) {
  const float delay = std::isfinite(params.delay) && params.delay > 0.0f ? params.delay : 0.0f;
  mQueue.push_back({GetTime().GameTime() + delay, params.templateIndex});
}

bool SpawnPoint::LaneStartIsClear() const {
  const WalkPath* p = mPath.Live();
  const PathLane* lane = p ? p->GetLane(mLane) : nullptr;
  if (!lane) return false;
  for (const Walker* w : lane->walkers) {
    const float d = w->Distance();
    if (d < cClearDistance) return false;
    if (p->IsLoop() && lane->length - d < cClearDistance) return false;
  }
  return true;
}

void SpawnPoint::OnUpdate() {
  if (mQueue.empty()) return;
  const double now = GetTime().GameTime();
  // Oldest first; one per frame, so two requests never land on the same spot.
  if (mQueue.front().due > now || !LaneStartIsClear()) return;
  const Request r = mQueue.front();
  mQueue.erase(mQueue.begin());
  Spawn(r.templateIndex);
}

void SpawnPoint::Spawn(int templateIndex) {
  WalkPath* p = mPath.Live();
  if (!p) return;
  const auto& templates = p->Templates;
  if (templates.empty()) {
    Log::Error("[SpawnPoint] {0}: the path has no pedestrian templates; spawn request dropped", p->Owner().Name());
    return;
  }
  const int count = static_cast<int>(templates.size());
  int index = templateIndex;
  if (index < 0 || index >= count) index = mNextTemplate++ % count;
  const SceneObject* original = templates[static_cast<size_t>(index)].Live();
  if (!original) {
    Log::Error("[SpawnPoint] {0}: Templates[{1}] is missing; spawn request dropped", p->Owner().Name(), index);
    return;
  }
  if (!original->GetComponent<Walker>()) {
    Log::Error("[SpawnPoint] {0}: Templates[{1}] ({2}) has no Walker; spawn request dropped", p->Owner().Name(), index,
               original->Name());
    return;
  }
  // A pedestrian whose ragdoll took its parts over has no skeleton left
  // where its animator looks: a copy of it would be a broken pedestrian.
  if (const RagdollRig* rig = original->GetComponent<RagdollRig>(); rig && rig->IsActive()) {
    Log::Error("[SpawnPoint] {0}: Templates[{1}] ({2}) is a ragdoll, not a pristine pedestrian; spawn request dropped",
               p->Owner().Name(), index, original->Name());
    return;
  }
  // The copy is made under an inactive staging object and posed there, so its
  // bodies enter the physics world where it starts, not where the template
  // stands (a crowd spawned at the origin would pair with everything there).
  if (!mStaging) {
    SceneObject& staging = SceneObject::Create("Staging");
    staging.SetActive(false);
    staging.GetTransform().SetParent(&GetTransform(), false);
    mStaging = Ref<SceneObject>(&staging);
  }
  SceneObject* copy = InstantiateObject(*original, &mStaging->GetTransform(), Owner().GetScene());
  if (!copy) return;
  int segment = 0;
  Vector3 direction;
  const Vector3 at = p->Sample(mLane, 0.0f, segment, direction);
  copy->GetTransform().SetPositionAndRotation(
      at, glm::angleAxis(std::atan2(direction.x, direction.z), Vector3(0.0f, 1.0f, 0.0f)));
  copy->GetTransform().SetParent(nullptr, true);
  if (Walker* w = copy->GetComponent<Walker>()) w->Place(*p, mLane, 0.0f);
  ++mSpawned;
}

}  // namespace engine::crowd
