#include "engine/render/RenderTypes.h"

namespace engine {

Vector3 EffectiveEmission(const MaterialData& m, const PropertyOverrides* o) {
  if (!m.emissionEnabled) return Vector3(0.0f);
  const Color c = (o && o->hasEmissionColor) ? o->emissionColor : m.emissionColor;
  return Vector3(c.r, c.g, c.b);
}

Color EffectiveColor(const MaterialData& m, const PropertyOverrides* o) {
  return (o && o->hasColor) ? o->color : m.color;
}

}  // namespace engine
