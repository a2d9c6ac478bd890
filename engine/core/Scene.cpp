/*
 * Creates active root objects for a scene and hands them to the lifecycle code once they are
 * linked in.
 */
#include "engine/core/Scene.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : mRuntime(runtime), mName(std::move(name)), mBuildIndex(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name) {
  std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
  SceneObject& ref = *o;
  ref.mScene = this;
  // Serials break execution-order ties, so they are set before Refresh can bring components to
  // life.
  for (auto& c : ref.mComponents) c->mSerial = mRuntime.NextSerial();
  mRoots.push_back(std::move(o));
  Lifecycle::Refresh(ref);
  return ref;
}

}  // namespace engine
