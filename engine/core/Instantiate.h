#pragma once
/*
 * Instantiation: deep copies of object trees.
 *
 * Instantiate(original) copies the original's subtree with every component and
 * its authored (reflected) field values as they are now. References into the
 * copied subtree are remapped to the copies; references outside keep pointing
 * where they did. Run-time state starts at its defaults (no subscribers, empty
 * caches). Active flags are copied. The copy goes under `parent` at the
 * original's local pose, or becomes a root of the active scene at the
 * original's world pose. Creation and enable calls of the active copies run
 * inside Instantiate; start calls come later. Clones are named
 * "<name>(Clone)".
 *
 * `original` may be a scene object or a component (of a template asset or of
 * a live scene); for a component the same-type component of the copy is
 * returned.
 */
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Template;

/// Copies `original`'s subtree; returns the copy's root.
SceneObject* InstantiateObject(const SceneObject& original, Transform* parent = nullptr,
                               Scene* scene = nullptr);

/// Copies the object `original` belongs to and returns its counterpart in the copy.
Object* InstantiateAny(const Object& original, Transform* parent = nullptr);

template <class T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
  return dynamic_cast<T*>(InstantiateAny(original, parent));
}
template <class T>
T* Instantiate(const Ref<T>& original, Transform* parent = nullptr) {
  if (!original) return nullptr;
  return Instantiate<T>(*original, parent);
}
SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);

}  // namespace engine
