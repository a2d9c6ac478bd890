#pragma once
/*
 * Internal: the creation / enable / disable transitions shared by activation,
 * instantiation, AddComponent, scene loads and destruction.
 */
#include <vector>

namespace engine {

class Component;
class SceneObject;

struct Lifecycle {
  /// Runs the creation call if it has not run, then enables the component
  /// when it is enabled and its object is active in the hierarchy.
  static void Awaken(Component& c);
  static void Enable(Component& c);
  static void Disable(Component& c);

  /// Recomputes active-in-hierarchy for the subtree and runs the calls of every
  /// object whose state changed: all flags first, then the calls in pre-order
  /// (execution order first, ties by component creation order).
  static void Refresh(SceneObject& root);
  /// Marks the subtree active where it should be and collects the objects that
  /// changed to active (pre-order).
  static void CollectActivated(SceneObject& o, std::vector<SceneObject*>& changed);
  static void CollectDeactivated(SceneObject& o, std::vector<SceneObject*>& changed);
  /// Runs Awaken for the components of the given objects in execution order.
  static void AwakenObjects(const std::vector<SceneObject*>& objects);
};

}  // namespace engine
