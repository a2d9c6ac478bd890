#pragma once
/*
 * Scene objects: named nodes of a scene hierarchy that carry components.
 *
 * A scene object owns its Transform, its components and its children. It has
 * a tag, a layer (0-31) and an own active flag; it is active in the hierarchy
 * when it and all its ancestors are active. Activating runs the pending
 * creation and enable calls of the subtree inside SetActive; deactivating runs
 * disable calls, stops the subtree's sequences and takes it out of updates,
 * physics and rendering.
 *
 * Lookup order everywhere is depth-first pre-order: the object itself first,
 * then each child subtree in sibling order; within an object, component order.
 * Active-only lookups skip inactive subtrees; disabled components and
 * components pending destruction are always included. Types match by subclass
 * and by implemented interface.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Template;

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  /// A new active root object at the origin, layer 0, tag "Untagged", in the
  /// scene that is loading right now, else the active scene.
  static SceneObject& Create(std::string name = "New Object");

  void SetName(std::string name);

  Transform& GetTransform() { return *mTransform; }
  const Transform& GetTransform() const { return *mTransform; }
  /// Null for objects of a template asset.
  Scene* GetScene() const { return mScene; }
  Runtime& GetRuntime() const;

  // --- Active state ---
  bool ActiveSelf() const { return mActiveSelf; }
  bool ActiveInHierarchy() const { return mActiveInHierarchy; }
  /// Setting the current value again does nothing.
  void SetActive(bool active);

  // --- Tag and layer ---
  const std::string& Tag() const { return mTag; }
  void SetTag(std::string tag) { mTag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return mTag == tag; }
  int Layer() const { return mLayer; }
  /// Layers are 0..31; other values are wrapped into range.
  void SetLayer(int layer) { mLayer = layer & 31; }

  // --- Components ---
  /// Adds a component; if the object is active in the hierarchy its creation
  /// and enable calls run before this returns (its start call comes later).
  template <class T>
  T& AddComponent() {
    auto c = std::make_unique<T>();
    T& ref = *c;
    Attach(std::move(c), ComponentTypeOf<T>());
    return ref;
  }
  /// Adds a component of a registered type by name (data loading).
  Component* AddComponent(const ComponentType& type);

  template <class T> T* GetComponent() const {
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Self first, then the parent chain.
  template <class T> T* GetComponentInParent(Inactive inactive = Inactive::Exclude) const {
    for (const SceneObject* o = this; o; o = o->mParent) {
      if (inactive == Inactive::Exclude && !o->mActiveInHierarchy) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T> T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const {
    T* found = nullptr;
    VisitPreorder(inactive, [&](const SceneObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const {
    std::vector<T*> out;
    VisitPreorder(inactive, [&](const SceneObject& o) {
      for (const auto& c : o.mComponents)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

  // --- Hierarchy (mirrored by Transform) ---
  SceneObject* Parent() const { return mParent; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return mChildren; }

  /// Visits this object and its descendants in pre-order; the visitor returns
  /// false to stop. Inactive subtrees are skipped unless asked for.
  template <class F>
  bool VisitPreorder(Inactive inactive, F&& visit) const {
    if (inactive == Inactive::Exclude && !mActiveInHierarchy) return true;
    if (!visit(*this)) return false;
    for (const auto& child : mChildren)
      if (!child->VisitPreorder(inactive, visit)) return false;
    return true;
  }

 private:
  friend class Transform;
  friend class Scene;
  friend class Runtime;
  friend class Template;
  friend struct Lifecycle;
  friend class ObjectCloner;
  friend struct SceneFileBuilder;
  explicit SceneObject(std::string name);

  void Attach(std::unique_ptr<Component> c, const ComponentType& type);
  void SetSceneRecursive(Scene* scene);
  void RefreshActiveInHierarchy();

  Transform* mTransform = nullptr;
  std::vector<std::unique_ptr<Component>> mComponents;
  std::vector<std::unique_ptr<SceneObject>> mChildren;
  /// Destroyed components, kept (as zombies) while refs to them may exist.
  std::vector<std::unique_ptr<Component>> mDeadComponents;
  SceneObject* mParent = nullptr;
  Scene* mScene = nullptr;
  std::string mTag = "Untagged";
  int mLayer = 0;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = false;  ///< False until placed in a scene.
};

// Component lookups forward to the owner.
template <class T> T* Component::GetComponent() const { return mOwner->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return mOwner->GetComponents<T>(); }
template <class T> T* Component::GetComponentInParent(Inactive i) const { return mOwner->GetComponentInParent<T>(i); }
template <class T> T* Component::GetComponentInChildren(Inactive i) const { return mOwner->GetComponentInChildren<T>(i); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(Inactive i) const {
  return mOwner->GetComponentsInChildren<T>(i);
}

}  // namespace engine
