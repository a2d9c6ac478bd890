/*
 * Holds the authored sky and fog values of one object, joins the render system's environment list
 * while enabled, and converts the values to render data afresh on each ToData() call.
 */
#include "engine/render/components/RenderEnvironment.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

namespace {
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

Environment RenderEnvironment::ToData() const {
  Environment e;
  e.sky.zenith = mSkyZenith;
  e.sky.horizon = mSkyHorizon;
  e.sky.ground = mSkyGround;
  // The finite check comes before the clamp because max() would let infinity through; -0.5 becomes
  // 0 and infinity becomes the default.
  e.sky.ambientIntensity = std::max(0.0f, FiniteOr(mAmbient, SkyData{}.ambientIntensity));
  e.fog.mode = mFogMode;
  e.fog.color = mFogColor;
  e.fog.density = std::max(0.0f, FiniteOr(mFogDensity, FogData{}.density));
  e.fog.start = FiniteOr(mFogStart, FogData{}.start);
  e.fog.end = FiniteOr(mFogEnd, FogData{}.end);
  return e;
}

void RenderEnvironment::SetSky(const SkyData& sky) {
  mSkyZenith = sky.zenith;
  mSkyHorizon = sky.horizon;
  mSkyGround = sky.ground;
  mAmbient = sky.ambientIntensity;
}

void RenderEnvironment::SetFog(const FogData& fog) {
  mFogMode = fog.mode;
  mFogColor = fog.color;
  mFogDensity = fog.density;
  mFogStart = fog.start;
  mFogEnd = fog.end;
}

void RenderEnvironment::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void RenderEnvironment::OnDisable() {
  // mSystem is null until OnEnable() has run, so a disable without an enable does nothing.
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

}  // namespace engine
