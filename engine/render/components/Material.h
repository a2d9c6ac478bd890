#pragma once
/*
 * A material asset for the standard lit shader: base colour and main
 * texture, emission colour and map behind the "_EMISSION" keyword, metallic
 * and smoothness, blending, unlit and double-sided switches.
 *
 * Material files are data assets ({"type": "Material", "fields": {...}}, see
 * docs/data-format.md); code makes them with Assets().Create<Material>() and
 * renderers make per-renderer copies with Clone(). Properties are addressed by
 * id (Shader::PropertyId) or by name:
 *   colours  "_Color", "_EmissionColor"
 *   textures "_MainTex", "_EmissionMap"
 *   floats   "_Metallic", "_Smoothness"
 * An unknown property logs an error naming the material and changes nothing.
 *
 * Emission rule: the material adds emissionColor x emissionMap to its
 * lighting only while the "_EMISSION" keyword is enabled; switching the
 * keyword alone lights or darkens a lamp. Other keywords are stored and
 * reported but change nothing in the standard shader.
 */
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/components/Texture.h"

namespace engine {

template <>
struct EnumNames<AlphaMode> {
  static constexpr std::string_view cNames[] = {"Opaque", "Blend"};
  static constexpr std::span<const std::string_view> names{cNames};
};

class Material final : public DataAsset {
 public:
  Material();
  ~Material() override;

  // --- Main colour and texture ---
  const engine::Color& GetColor() const { return mColor; }
  void SetColor(const engine::Color& color) { mColor = color; }
  const Ref<Texture>& MainTexture() const { return mMainTexture; }
  void SetMainTexture(Ref<Texture> texture) { mMainTexture = std::move(texture); }

  // --- Properties by id or name ---
  bool HasProperty(int id) const;
  /// Black for an unknown id (with an error).
  engine::Color GetColor(int id) const;
  void SetColor(int id, const engine::Color& color);
  void SetColor(std::string_view name, const engine::Color& color);
  Ref<Texture> GetTexture(int id) const;
  void SetTexture(int id, Ref<Texture> texture);
  void SetTexture(std::string_view name, Ref<Texture> texture);
  float GetFloat(int id) const;
  void SetFloat(int id, float value);

  // --- Keywords ---
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& Keywords() const { return mKeywords; }

  // --- Surface switches ---
  AlphaMode Alpha() const { return mAlpha; }
  void SetAlpha(AlphaMode mode) { mAlpha = mode; }
  bool Unlit() const { return mUnlit; }
  void SetUnlit(bool unlit) { mUnlit = unlit; }
  bool DoubleSided() const { return mDoubleSided; }
  void SetDoubleSided(bool on) { mDoubleSided = on; }
  const Vector2& TextureScale() const { return mTextureScale; }
  void SetTextureScale(const Vector2& s) { mTextureScale = s; }
  const Vector2& TextureOffset() const { return mTextureOffset; }
  void SetTextureOffset(const Vector2& o) { mTextureOffset = o; }

  /// An independent copy named "<name> (Instance)" (textures are shared).
  std::unique_ptr<Material> Clone() const;

  /// Every value except the texture handles, which the renderer fills in.
  void FillData(MaterialData& out) const;

  template <class B>
  static void Reflect(B& b) {
    DataAsset::Reflect(b);
    b.Field("Color", &Material::mColor)
        .Field("MainTexture", &Material::mMainTexture)
        .Field("EmissionColor", &Material::mEmissionColor)
        .Field("EmissionMap", &Material::mEmissionMap)
        .Field("Keywords", &Material::mKeywords)
        .Field("Metallic", &Material::mMetallic)
        .Field("Smoothness", &Material::mSmoothness)
        .Field("Alpha", &Material::mAlpha)
        .Field("Unlit", &Material::mUnlit)
        .Field("DoubleSided", &Material::mDoubleSided)
        .Field("TextureScale", &Material::mTextureScale)
        .Field("TextureOffset", &Material::mTextureOffset);
  }

 private:
  friend class RenderSystem;
  void UnknownProperty(int id, const char* kind) const;

  engine::Color mColor = engine::Color::cWhite;
  Ref<Texture> mMainTexture;
  engine::Color mEmissionColor = engine::Color::cBlack;
  Ref<Texture> mEmissionMap;
  std::vector<std::string> mKeywords;
  float mMetallic = 0.0f;    ///< 0..1
  float mSmoothness = 0.5f;  ///< 0..1
  AlphaMode mAlpha = AlphaMode::Opaque;
  bool mUnlit = false;
  bool mDoubleSided = false;
  Vector2 mTextureScale{1.0f, 1.0f};
  Vector2 mTextureOffset{0.0f, 0.0f};
};

}  // namespace engine
