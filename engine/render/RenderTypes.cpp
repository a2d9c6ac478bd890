/*
 * Layers an item's property overrides over its material: SetColor stores a value and raises its
 * flag, and the two resolving functions take the override only where that flag is set.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/components/Shader.h"

namespace engine {

bool PropertyOverrides::SetColor(int propertyId, const Color& value) {
  if (propertyId == shader_ids::cColor) {
    hasColor = true;
    color = value;
    return true;
  }
  if (propertyId == shader_ids::cEmissionColor) {
    hasEmissionColor = true;
    emissionColor = value;
    return true;
  }
  return false;
}

Vector3 EffectiveEmission(const MaterialData& m, const PropertyOverrides* o) {
  if (!m.emissionEnabled) return Vector3(0.0f);
  // A null block and a block without the flag both fall back to the material.
  const Color c = (o && o->hasEmissionColor) ? o->emissionColor : m.emissionColor;
  return Vector3(c.r, c.g, c.b);
}

Color EffectiveColor(const MaterialData& m, const PropertyOverrides* o) {
  return (o && o->hasColor) ? o->color : m.color;
}

}  // namespace engine
