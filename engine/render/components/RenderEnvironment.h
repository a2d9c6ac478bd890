#pragma once
/*
 * Scene-wide sky and fog, authored on one object of a scene.
 *
 * While enabled it is the environment the RenderSystem renders with (the
 * first enabled one in enable order when a scene has several); without one
 * the renderer's default sky and no fog are used.
 */
#include <span>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class RenderSystem;

template <>
struct EnumNames<FogMode> {
  static constexpr std::string_view cNames[] = {"Off", "Linear", "Exponential", "ExponentialSquared"};
  static constexpr std::span<const std::string_view> names{cNames};
};

class RenderEnvironment final : public Behaviour {
 public:
  Environment ToData() const;
  void SetSky(const SkyData& sky);
  void SetFog(const FogData& fog);

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("SkyZenith", &RenderEnvironment::mSkyZenith)
        .Field("SkyHorizon", &RenderEnvironment::mSkyHorizon)
        .Field("SkyGround", &RenderEnvironment::mSkyGround)
        .Field("AmbientIntensity", &RenderEnvironment::mAmbient)
        .Field("Fog", &RenderEnvironment::mFogMode)
        .Field("FogColor", &RenderEnvironment::mFogColor)
        .Field("FogDensity", &RenderEnvironment::mFogDensity)
        .Field("FogStart", &RenderEnvironment::mFogStart)
        .Field("FogEnd", &RenderEnvironment::mFogEnd);
  }

 private:
  engine::Color mSkyZenith = SkyData{}.zenith;
  engine::Color mSkyHorizon = SkyData{}.horizon;
  engine::Color mSkyGround = SkyData{}.ground;
  float mAmbient = SkyData{}.ambientIntensity;
  FogMode mFogMode = FogMode::Off;
  engine::Color mFogColor = FogData{}.color;
  float mFogDensity = FogData{}.density;
  float mFogStart = FogData{}.start;
  float mFogEnd = FogData{}.end;
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
