#pragma once
/*
 * Internal: builds copies of object trees without running lifecycle calls
 * (used by Instantiate and by template instances inside data files).
 */
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class Scene;
class SceneObject;
struct ComponentType;

class ObjectCloner {
 public:
  /// An inert copy of src's subtree with remapped references, placed under
  /// parent, as a root of scene, or into sceneless.
  static SceneObject* Clone(const SceneObject& src, Scene* scene, SceneObject* parent,
                            std::vector<std::unique_ptr<SceneObject>>* sceneless);
  static void CopyHeader(const SceneObject& src, SceneObject& dst);
  static Component* AttachInert(SceneObject& o, const ComponentType& type, Scene* scene);
  static void CopyEnabled(const Component& src, Component& dst);
  static SceneObject& NewChild(SceneObject& parent, const std::string& name, Scene* scene);
};

}  // namespace engine
