#pragma once
/*
 * A light component: the sun (directional) or a point or spot lamp.
 *
 * Placed by its object's transform; directional and spot lights shine along
 * the object's forward (+z). Game code switches lamps by activating or
 * deactivating the light's object. The first enabled directional light is the
 * sun, the only light that casts shadows; each object is lit by at most eight
 * point and spot lights (the nearest and brightest).
 */
#include <span>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class RenderSystem;

template <>
struct EnumNames<LightType> {
  static constexpr std::string_view cNames[] = {"Directional", "Point", "Spot"};
  static constexpr std::span<const std::string_view> names{cNames};
};

class Light final : public Behaviour {
 public:
  LightType Type() const { return mType; }
  void SetType(LightType type) { mType = type; }
  const engine::Color& GetColor() const { return mColor; }
  void SetColor(const engine::Color& c) { mColor = c; }
  float Intensity() const { return mIntensity; }
  void SetIntensity(float i) { mIntensity = i; }
  /// Point and spot reach (m).
  float Range() const { return mRange; }
  void SetRange(float metres) { mRange = metres; }
  /// Full cone angle (degrees), spot lights.
  float SpotAngle() const { return mSpotAngle; }
  void SetSpotAngle(float degrees) { mSpotAngle = degrees; }
  bool Shadows() const { return mShadows; }
  void SetShadows(bool on) { mShadows = on; }
  float ShadowStrength() const { return mShadowStrength; }
  void SetShadowStrength(float s) { mShadowStrength = s; }
  LayerMask CullingMask() const { return mCullingMask; }
  void SetCullingMask(LayerMask m) { mCullingMask = m; }

  /// The light as the renderer sees it, posed by the current transform.
  /// Non-finite or negative intensity and range become 0.
  LightData ToData() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Type", &Light::mType)
        .Field("Color", &Light::mColor)
        .Field("Intensity", &Light::mIntensity)
        .Field("Range", &Light::mRange)
        .Field("SpotAngle", &Light::mSpotAngle)
        .Field("Shadows", &Light::mShadows)
        .Field("ShadowStrength", &Light::mShadowStrength)
        .Field("CullingMask", &Light::mCullingMask);
  }

 private:
  LightType mType = LightType::Point;
  engine::Color mColor = engine::Color::cWhite;
  float mIntensity = 1.0f;
  float mRange = 10.0f;
  float mSpotAngle = 30.0f;
  bool mShadows = false;
  float mShadowStrength = 1.0f;
  LayerMask mCullingMask = LayerMask::All();
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
