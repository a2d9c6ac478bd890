#pragma once
/*
 * Shader property ids: the integer form of a material property name
 * ("_Color", "_EmissionColor", ...), resolved once by game code and then used
 * for every Material and PropertyOverrides call.
 *
 * An id is the 32-bit FNV-1a hash of the name, so ids need no table, are the
 * same in every run and on every platform, and can be computed at compile
 * time. Names are case-sensitive.
 */
#include <cstdint>
#include <string_view>

namespace engine {

class Shader {
 public:
  static constexpr int PropertyId(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }
};

/// The properties the standard lit shader reads.
namespace shader_ids {
inline constexpr int cColor = Shader::PropertyId("_Color");                  ///< Colour: base colour.
inline constexpr int cMainTex = Shader::PropertyId("_MainTex");              ///< Texture: albedo map.
inline constexpr int cEmissionColor = Shader::PropertyId("_EmissionColor");  ///< Colour: linear, may exceed 1.
inline constexpr int cEmissionMap = Shader::PropertyId("_EmissionMap");      ///< Texture: multiplies the emission colour.
inline constexpr int cMetallic = Shader::PropertyId("_Metallic");            ///< Float 0..1.
inline constexpr int cSmoothness = Shader::PropertyId("_Smoothness");        ///< Float 0..1.
}  // namespace shader_ids

}  // namespace engine
