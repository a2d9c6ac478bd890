/*
 * Forwards activation to a component's owner and sets layers depth first, each parent before its
 * children.
 */
#include "game/core/OtherExtentions.h"

#include "engine/core/SceneObject.h"

void OtherExtentions::SetActive(engine::Component& component, bool value) { component.Owner().SetActive(value); }

void OtherExtentions::SetLayerRecursively(engine::SceneObject& obj, int layer) {
  obj.SetLayer(layer);
  for (const auto& child : obj.Children()) SetLayerRecursively(*child, layer);
}
