/*
 * Builds a scene object with its components and turns changes of its active state into lifecycle
 * calls. SetActive changes the object's own flag and hands over to Lifecycle::Refresh, which
 * settles the active-in-hierarchy flags of the whole subtree before it runs any callback. A
 * component attached to an already active object is awakened at once, while others wait until a
 * refresh activates their owner. Creation runs once per component; enable and disable calls can
 * alternate afterwards.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
  auto t = std::make_unique<Transform>();
  mTransform = t.get();
  t->mOwner = this;
  t->mType = &ComponentTypeOf<Transform>();
  t->SetName(Name());
  t->mCreated = true;  // the transform has no creation call of its own
  mComponents.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name) {
  Runtime* rt = Runtime::Current();
  ROVAN_ASSERT(rt && "SceneObject::Create needs a runtime");
  return rt->ActiveScene().CreateObject(std::move(name));
}

void SceneObject::SetName(std::string name) {
  for (auto& c : mComponents) c->Object::SetName(name);
  Object::SetName(std::move(name));
}

Runtime& SceneObject::GetRuntime() const {
  if (mScene) return mScene->GetRuntime();
  return *Runtime::Current();
}

void SceneObject::SetActive(bool active) {
  if (RejectIfDead("SetActive")) return;
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  // Under an inactive parent, switching the own flag on has no further effect: ShouldBeActive
  // fails and the already inactive subtree yields an empty list.
  Lifecycle::Refresh(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> c, const ComponentType& type) {
  Component& ref = *c;
  ref.mOwner = this;
  ref.mType = &type;
  ref.Object::SetName(Name());
  if (mScene) ref.mSerial = mScene->GetRuntime().NextSerial();
  // The component joins the list before Awaken, so its creation call can already find it through
  // the owner's lookups.
  mComponents.push_back(std::move(c));
  if (IsDestroyRequested()) ref.mDestroyPending = true;
  if (mActiveInHierarchy) Lifecycle::Awaken(ref);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("Cannot add component {0} to '{1}': the type is abstract", type.name, Name());
    return nullptr;
  }
  std::unique_ptr<Component> c(type.create());
  Component* raw = c.get();
  Attach(std::move(c), type);
  return raw;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  mScene = scene;
  for (auto& child : mChildren) child->SetSceneRecursive(scene);
}

// ---------------------------------------------------------------------------

namespace {
bool ShouldBeActive(const SceneObject& o) {
  if (!o.ActiveSelf() || !o.GetScene() || !o.GetScene()->IsLive()) return false;
  return o.Parent() ? o.Parent()->ActiveInHierarchy() : true;
}
}  // namespace

void Lifecycle::CollectActivated(SceneObject& o, std::vector<SceneObject*>& changed) {
  if (!ShouldBeActive(o)) return;
  if (!o.mActiveInHierarchy) {
    // Must be set before the recursion, because ShouldBeActive of a child reads this flag from its
    // parent.
    o.mActiveInHierarchy = true;
    changed.push_back(&o);
  }
  for (auto& child : o.mChildren) CollectActivated(*child, changed);
}

void Lifecycle::CollectDeactivated(SceneObject& o, std::vector<SceneObject*>& changed) {
  if (!o.mActiveInHierarchy) return;
  if (ShouldBeActive(o)) return;
  o.mActiveInHierarchy = false;
  changed.push_back(&o);
  for (auto& child : o.mChildren) CollectDeactivated(*child, changed);
}

void Lifecycle::AwakenObjects(const std::vector<SceneObject*>& objects) {
  struct Item {
    Component* c;
    int order;
    size_t position;
  };
  std::vector<Item> items;
  for (SceneObject* o : objects)
    for (auto& c : o->mComponents) items.push_back({c.get(), c->mType->executionOrder, items.size()});
  // Lower execution order runs first across the whole activated set, and equal orders keep
  // collection order. Orders 0, -10, 0 at positions 0, 1, 2 run as positions 1, 0, 2.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  // Keep components alive by ref: a creation call may destroy others (deferred, so
  // memory stays) or deactivate objects (checked per component).
  for (const Item& it : items) {
    if (!it.c->IsAlive() || !it.c->mOwner->mActiveInHierarchy) continue;
    Awaken(*it.c);
  }
}

void Lifecycle::Refresh(SceneObject& root) {
  if (ShouldBeActive(root)) {
    std::vector<SceneObject*> changed;
    CollectActivated(root, changed);
    AwakenObjects(changed);
  } else {
    std::vector<SceneObject*> changed;
    CollectDeactivated(root, changed);
    for (SceneObject* o : changed) {
      // Indexed with the size reread each time, since a disable call may add components and
      // reallocate the vector.
      for (size_t i = 0; i < o->mComponents.size(); ++i) {
        Component& c = *o->mComponents[i];
        if (c.mLive) Disable(c);
        // Also reached for components that are not live, because disabling a behaviour leaves its
        // sequences running.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllSequences();
      }
    }
  }
}

void Lifecycle::Awaken(Component& c) {
  if (!c.mCreated) {
    // Set before the call so that a nested Awaken from inside OnCreate cannot run creation twice.
    c.mCreated = true;
    c.OnCreate();
  }
  // Tested after creation, because OnCreate may have disabled the component, deactivated its owner
  // or already led to Enable.
  if (!c.mLive && c.Enabled() && c.mOwner->mActiveInHierarchy && c.IsAlive()) Enable(c);
}

void Lifecycle::Enable(Component& c) {
  c.mLive = true;
  c.mOwner->GetRuntime().ComponentBecameLive(c);
  c.OnEnable();
}

void Lifecycle::Disable(Component& c) {
  c.mLive = false;
  c.mOwner->GetRuntime().ComponentLeftLive(c);
  c.OnDisable();
}

}  // namespace engine
