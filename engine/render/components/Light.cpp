/*
 * Snapshots a light's settings and current pose into a LightData with unusable numbers replaced,
 * and keeps the light registered with its runtime's RenderSystem while it is enabled.
 */
#include "engine/render/components/Light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

namespace {
float NonNegative(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

LightData Light::ToData() const {
  LightData d;
  const Transform& t = GetTransform();
  d.type = mType;
  d.position = t.Position();
  d.direction = t.Forward();
  d.color = mColor;
  d.intensity = NonNegative(mIntensity);
  d.range = NonNegative(mRange);
  // Clamping alone would let NaN through, so a non-finite angle becomes 30 degrees instead; 200
  // becomes 179 and 0 becomes 1.
  d.spotAngle = std::isfinite(mSpotAngle) ? std::clamp(mSpotAngle, 1.0f, 179.0f) : 30.0f;
  d.castShadows = mShadows;
  d.shadowStrength = std::isfinite(mShadowStrength) ? std::clamp(mShadowStrength, 0.0f, 1.0f) : 1.0f;
  d.cullingMask = mCullingMask.bits;
  return d;
}

void Light::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void Light::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

}  // namespace engine
