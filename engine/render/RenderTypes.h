#pragma once
/*
 * The plain data a frame is described with: resource handles, materials,
 * per-item property overrides, lights, fog and sky, draw items, quality
 * settings and frame statistics.
 *
 * Written by the scene-component layer (mesh renderers, cameras, lights) and
 * by tests and benchmarks; read by RenderBackend. Nothing here refers to a
 * scene object, so a frame can be built from any source.
 *
 * Colours are engine::Color, linear. Lighting is computed in linear space and
 * encoded to sRGB once, when the frame is written to the screen.
 */
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

/// A mesh registered with a backend. Zero generation is "none"; a handle whose
/// mesh was destroyed stops matching its slot and draws nothing.
struct MeshHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsValid() const { return generation != 0; }
  bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsValid() const { return generation != 0; }
  bool operator==(const TextureHandle&) const = default;
};

enum class AlphaMode { Opaque, Blend };

/// Keyword that gates emission. A material emits only while it is enabled.
inline constexpr const char* cEmissionKeyword = "_EMISSION";

/// A lit surface: Blinn-Phong specular driven by metallic and smoothness.
struct MaterialData {
  Color color = Color::cWhite;          ///< Base colour, multiplies the main texture and vertex colours.
  TextureHandle mainTexture;            ///< None samples as white.
  Color emissionColor = Color::cBlack;  ///< Linear; channels above 1 glow brighter.
  TextureHandle emissionMap;            ///< None samples as white.
  bool emissionEnabled = false;         ///< The "_EMISSION" keyword.
  float metallic = 0.0f;                ///< [0, 1]: 1 tints the highlight with the base colour and drops the diffuse.
  float smoothness = 0.5f;              ///< [0, 1]: highlight exponent 2^(1 + 10 s).
  AlphaMode alphaMode = AlphaMode::Opaque;
  bool unlit = false;                   ///< Colour x texture + emission, no lighting.
  bool doubleSided = false;             ///< Draw back faces too (glass, single quads); their normal is flipped.
  Vector2 textureScale{1.0f, 1.0f};     ///< UV tiling of both maps.
  Vector2 textureOffset{0.0f, 0.0f};
  /// Painted layers (terrain): with a valid control map the albedo is the
  /// blend of up to cMaxSplatLayers layer textures weighted by the control
  /// map's r, g, b, a (normalised by their sum), sampled at uv * splatScale[i];
  /// the main texture is then unused. Drawn by the lit shader's splat variant.
  TextureHandle splatControl;
  TextureHandle splatLayers[4];
  Vector2 splatScale[4] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
};

/// Layers one splat material blends.
inline constexpr int cMaxSplatLayers = 4;

/// Values applied to one item on top of its material without copying it.
/// Each `has` flag selects whether that value replaces the material's.
/// Mesh renderers take a whole block (MeshRenderer::SetPropertyOverrides),
/// which replaces the previous one and applies to every material slot.
struct PropertyOverrides {
  bool hasColor = false;
  Color color = Color::cWhite;
  bool hasEmissionColor = false;
  Color emissionColor = Color::cBlack;

  /// By shader property id ("_Color", "_EmissionColor"); false for any other id.
  bool SetColor(int propertyId, const Color& value);
  bool Empty() const { return !hasColor && !hasEmissionColor; }
  void Clear() { *this = PropertyOverrides{}; }
};

/// Linear RGB the surface adds on top of lighting (before the emission map).
/// Zero unless the material's "_EMISSION" keyword is on; an override changes
/// the colour, never the keyword.
Vector3 EffectiveEmission(const MaterialData& material, const PropertyOverrides* overrides = nullptr);
/// Linear RGBA base colour after overrides.
Color EffectiveColor(const MaterialData& material, const PropertyOverrides* overrides = nullptr);

enum class LightType { Directional, Point, Spot };

struct LightData {
  LightType type = LightType::Point;
  Vector3 position{0.0f};              ///< World (m); unused for directional lights.
  Vector3 direction{0.0f, 0.0f, 1.0f}; ///< World direction the light travels (its forward, +z).
  Color color = Color::cWhite;
  float intensity = 1.0f;              ///< Multiplies the colour.
  float range = 10.0f;                 ///< Point/spot reach (m); light fades to 0 there.
  float spotAngle = 30.0f;             ///< Full cone angle (degrees), spot only.
  float innerSpotFraction = 0.8f;      ///< Fraction of the cone at full strength before the edge fade.
  bool castShadows = false;            ///< Honoured for the sun only.
  float shadowStrength = 1.0f;         ///< [0, 1]: 1 removes all sun light in shadow.
  uint32_t cullingMask = 0xFFFFFFFFu;  ///< Layers this light reaches.
};

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

struct FogData {
  FogMode mode = FogMode::Off;
  Color color{0.6f, 0.65f, 0.7f, 1.0f};
  float density = 0.01f;  ///< 1/m, exponential modes.
  float start = 0.0f;     ///< Linear mode, metres from the camera.
  float end = 300.0f;
};

/// Background gradient: ground below the horizon, horizon to zenith above.
/// It also lights the scene as a hemisphere ambient (up faces see the zenith,
/// down faces the ground).
struct SkyData {
  Color zenith{0.18f, 0.36f, 0.75f, 1.0f};
  Color horizon{0.65f, 0.76f, 0.88f, 1.0f};
  Color ground{0.22f, 0.2f, 0.18f, 1.0f};
  float ambientIntensity = 0.6f;  ///< Scale of the hemisphere ambient.
};

struct Environment {
  SkyData sky;
  FogData fog;
};

/// One mesh draw: a submesh of a registered mesh, placed by a model matrix.
struct DrawItem {
  MeshHandle mesh;
  uint32_t subMesh = 0;
  Matrix4 model{1.0f};
  MaterialData material;
  PropertyOverrides overrides;
  uint32_t layer = 0;  ///< 0-31, tested against each camera's culling mask.
  bool castShadows = true;
  bool receiveShadows = true;
};

/// What a quality level selects.
struct RenderSettings {
  int shadowResolution = 2048;   ///< Sun shadow map size (texels); 0 turns shadows off.
  float shadowDistance = 80.0f;  ///< Metres from the camera covered by the shadow map.
  int msaaSamples = 1;           ///< 1 = off; clamped to what the device supports.
  float resolutionScale = 1.0f;  ///< [0.25, 2]: 3D scene size relative to the output; UI stays sharp.
};

/// Counts of the last finished frame (identical on every backend for the same input).
struct FrameStats {
  uint32_t itemsSubmitted = 0;
  uint32_t itemsVisible = 0;   ///< Items seen by at least one camera.
  uint32_t itemsDrawn = 0;     ///< Sum over cameras.
  uint32_t shadowCasters = 0;  ///< Shadow-pass draws.
  uint32_t drawCalls = 0;      ///< Every draw: sky, shadow, items, batches, debug lines, final blit.
  uint64_t triangles = 0;      ///< Scene triangles drawn (items and shadows).
  uint32_t cameras = 0;
  uint32_t lights = 0;
  uint32_t meshUploads = 0;    ///< Meshes (re)uploaded this frame.
  uint32_t textureUploads = 0;
};

}  // namespace engine
