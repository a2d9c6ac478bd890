#pragma once
/*
 * Layers 0..31 and layer masks. Every scene object is on one layer; masks
 * select layers for ray casts, collisions and effects. Layer 2 is the
 * "Ignore Raycast" layer that default ray casts skip. Names come from the
 * project table (assets/layers.json when present, else the defaults below).
 */
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace engine {

/// One bit per layer (0..31); an authored mask starts empty.
struct LayerMask {
  uint32_t bits = 0;

  static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
  /// Every layer except layer 2, the ignore-ray-cast layer.
  static constexpr LayerMask DefaultRaycast() { return {~(1u << 2)}; }
  static constexpr LayerMask Of(int layer) { return {1u << (layer & 31)}; }
  /// Tests bit (layer mod 32).
  constexpr bool Contains(int layer) const { return (bits >> (layer & 31)) & 1u; }
  constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
 public:
  static constexpr int cIgnoreRaycast = 2;
  /// Every layer except "Ignore Raycast".
  static constexpr LayerMask cDefaultRaycastMask = LayerMask::DefaultRaycast();

  /// -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  /// Empty for an unnamed layer or one out of range.
  static const std::string& LayerToName(int layer);
  static void SetLayerName(int layer, std::string name);
  /// Mask of the named layers; unknown names are ignored.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);

 private:
  static std::array<std::string, 32>& Names();
};

/// A layer mask is a 32-bit integer, or an array of layer names.
template <>
struct FieldTraits<LayerMask> {
  static void Load(LayerMask& m, const Json& j, LoadContext& ctx, std::string_view key);
  static void Save(const LayerMask& m, Json& j, SaveContext&) { j = m.bits; }
  static void Copy(LayerMask& d, const LayerMask& s, CopyContext&) { d = s; }
};

}  // namespace engine
