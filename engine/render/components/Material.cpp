/*
 * Gives a material's fixed set of colours, textures and floats an id-based interface, with
 * name-based setters that resolve the name through Shader::PropertyId and then hand over to the id
 * version. Ids are compared with the constants from shader_ids, and an id of the wrong kind ends
 * in UnknownProperty(), which only logs. Keywords live in a plain list of strings. FillData()
 * flattens the state for drawing, and Clone() copies it into a new material.
 */
#include "engine/render/components/Material.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/components/Shader.h"

namespace engine {

using namespace shader_ids;

Material::Material() = default;
Material::~Material() = default;

bool Material::HasProperty(int id) const {
  return id == cColor || id == cMainTex || id == cEmissionColor || id == cEmissionMap || id == cMetallic ||
         id == cSmoothness;
}

void Material::UnknownProperty(int id, const char* kind) const {
  Log::Error("Material \"{0}\" has no {1} property with id {2}", Name(), kind, id);
}

Color Material::GetColor(int id) const {
  if (id == cColor) return mColor;
  if (id == cEmissionColor) return mEmissionColor;
  UnknownProperty(id, "colour");
  return Color::cBlack;
}

void Material::SetColor(int id, const Color& color) {
  if (id == cColor) {
    mColor = color;
  } else if (id == cEmissionColor) {
    mEmissionColor = color;
  } else {
    UnknownProperty(id, "colour");
  }
}

void Material::SetColor(std::string_view name, const Color& color) {
  if (!HasProperty(Shader::PropertyId(name))) {
    Log::Error("Material \"{0}\" has no colour property \"{1}\"", Name(), name);
    return;
  }
  SetColor(Shader::PropertyId(name), color);
}

Ref<Texture> Material::GetTexture(int id) const {
  if (id == cMainTex) return mMainTexture;
  if (id == cEmissionMap) return mEmissionMap;
  UnknownProperty(id, "texture");
  return {};
}

void Material::SetTexture(int id, Ref<Texture> texture) {
  if (id == cMainTex) {
    mMainTexture = std::move(texture);
  } else if (id == cEmissionMap) {
    mEmissionMap = std::move(texture);
  } else {
    UnknownProperty(id, "texture");
  }
}

void Material::SetTexture(std::string_view name, Ref<Texture> texture) {
  const int id = Shader::PropertyId(name);
  // Checked here so the error can show the name the caller passed; the id overload could report
  // only the number.
  if (id != cMainTex && id != cEmissionMap) {
    Log::Error("Material \"{0}\" has no texture property \"{1}\"", Name(), name);
    return;
  }
  SetTexture(id, std::move(texture));
}

float Material::GetFloat(int id) const {
  if (id == cMetallic) return mMetallic;
  if (id == cSmoothness) return mSmoothness;
  UnknownProperty(id, "float");
  return 0.0f;
}

void Material::SetFloat(int id, float value) {
  // Comes before the clamp because std::clamp returns NaN unchanged. Finite values are then
  // limited, so 1.5 is stored as 1.
  if (!std::isfinite(value)) {
    Log::Error("Material \"{0}\": float property {1} rejects a non-finite value", Name(), id);
    return;
  }
  if (id == cMetallic) {
    mMetallic = std::clamp(value, 0.0f, 1.0f);
  } else if (id == cSmoothness) {
    mSmoothness = std::clamp(value, 0.0f, 1.0f);
  } else {
    UnknownProperty(id, "float");
  }
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) mKeywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  // Removes every match, so a keyword listed twice in authored data is gone after one call.
  std::erase_if(mKeywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(mKeywords.begin(), mKeywords.end(), keyword) != mKeywords.end();
}

// Fields are copied one by one, so a field added to Material must be added here too, or clones
// fall back to its default value.
std::unique_ptr<Material> Material::Clone() const {
  auto copy = std::make_unique<Material>();
  copy->SetName(Name() + " (Instance)");
  copy->mColor = mColor;
  copy->mMainTexture = mMainTexture;
  copy->mEmissionColor = mEmissionColor;
  copy->mEmissionMap = mEmissionMap;
  copy->mKeywords = mKeywords;
  copy->mMetallic = mMetallic;
  copy->mSmoothness = mSmoothness;
  copy->mAlpha = mAlpha;
  copy->mUnlit = mUnlit;
  copy->mDoubleSided = mDoubleSided;
  copy->mTextureScale = mTextureScale;
  copy->mTextureOffset = mTextureOffset;
  return copy;
}

void Material::FillData(MaterialData& out) const {
  out.color = mColor;
  out.emissionColor = mEmissionColor;
  out.emissionEnabled = IsKeywordEnabled(cEmissionKeyword);
  // Clamped again because Reflect() exposes the fields directly, so a value can arrive without
  // passing through SetFloat().
  out.metallic = std::clamp(mMetallic, 0.0f, 1.0f);
  out.smoothness = std::clamp(mSmoothness, 0.0f, 1.0f);
  out.alphaMode = mAlpha;
  out.unlit = mUnlit;
  out.doubleSided = mDoubleSided;
  out.textureScale = mTextureScale;
  out.textureOffset = mTextureOffset;
  out.mainTexture = {};
  out.emissionMap = {};
}

}  // namespace engine
