#pragma once
/*
 * Scene-object helpers: activating the object a component sits on, and
 * moving a whole hierarchy to one layer (vehicle parts, AI-detection boxes).
 */
namespace engine {
class Component;
class SceneObject;
}  // namespace engine

struct OtherExtentions {
  /// Sets the own active flag of the component's scene object.
  static void SetActive(engine::Component& component, bool value);
  /// Sets the layer of obj, then of each child in child order, depth first.
  static void SetLayerRecursively(engine::SceneObject& obj, int layer);
};
