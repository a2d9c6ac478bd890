#pragma once
/*
 * Transform helpers: replacing one coordinate of a world, local or anchored
 * position, testing ancestry, and finding a component on the highest
 * ancestor that has one (a wheel finding the root vehicle through nested
 * vehicles, a part finding the car it belongs to).
 *
 * The anchored setters take any UI rectangle type with AnchoredPosition3D()
 * and SetAnchoredPosition3D(Vector3), so they work with the UI module's rect
 * transform without this header depending on it.
 */
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

struct TransformExtensions {
  static void SetGlobalX(engine::Transform& transform, float value);
  static void SetGlobalY(engine::Transform& transform, float value);
  static void SetGlobalZ(engine::Transform& transform, float value);
  static void SetLocalX(engine::Transform& transform, float value);
  static void SetLocalY(engine::Transform& transform, float value);
  static void SetLocalZ(engine::Transform& transform, float value);

  template <class Rect>
  static void SetAnchoredX(Rect& rectTransform, float value) {
    engine::Vector3 p = rectTransform.AnchoredPosition3D();
    p.x = value;
    rectTransform.SetAnchoredPosition3D(p);
  }
  template <class Rect>
  static void SetAnchoredY(Rect& rectTransform, float value) {
    engine::Vector3 p = rectTransform.AnchoredPosition3D();
    p.y = value;
    rectTransform.SetAnchoredPosition3D(p);
  }
  template <class Rect>
  static void SetAnchoredZ(Rect& rectTransform, float value) {
    engine::Vector3 p = rectTransform.AnchoredPosition3D();
    p.z = value;
    rectTransform.SetAnchoredPosition3D(p);
  }

  /// True when parent is a strict ancestor of tr (tr itself does not count).
  static bool CheckParent(const engine::Transform& tr, const engine::Transform* parent);

  /// The T on the highest strict ancestor of tr that has one (inactive ancestors
  /// included); null when none has one.
  template <class T>
  static T* GetTopmostParentComponent(const engine::Transform& tr) {
    T* found = nullptr;
    for (const engine::Transform* p = tr.Parent(); p; p = p->Parent())
      if (T* t = p->Owner().GetComponent<T>()) found = t;
    return found;
  }
};
