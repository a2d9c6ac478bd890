/*
 * Maps layer names to bit positions through one process-wide table of 32 names, and loads layer
 * masks from JSON with its help. Names are resolved at the moment of the call, so renaming a layer
 * later changes future lookups but not masks already built.
 */
#include "engine/core/JsonParse.h"
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, 32>& Layers::Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

int Layers::NameToLayer(std::string_view name) {
  const auto& names = Names();
  // Unnamed slots are skipped, so an empty name gives -1 instead of matching slot 3. If two layers
  // share a name, the lowest index wins.
  for (int i = 0; i < 32; ++i)
    if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  if (layer < 0 || layer > 31) return empty;
  return Names()[static_cast<size_t>(layer)];
}

void Layers::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer <= 31) Names()[static_cast<size_t>(layer)] = std::move(name);
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    if (layer >= 0) m.bits |= 1u << layer;
  }
  return m;
}

void FieldTraits<LayerMask>::Load(LayerMask& m, const Json& j, LoadContext& ctx, std::string_view key) {
  if (j.is_number_integer()) {
    const long long v = j.get<long long>();
    // Both signed and unsigned spellings of a 32-bit mask pass: -1 and 4294967295 each select
    // every layer.
    if (v < -2147483648LL || v > 0xFFFFFFFFLL) {
      ctx.Error(key, "layer mask out of the 32-bit range");
      return;
    }
    m.bits = static_cast<uint32_t>(v);
    return;
  }
  if (j.is_array()) {
    LayerMask r;
    for (const Json& e : j) {
      const int layer = e.is_string() ? Layers::NameToLayer(e.get<std::string>())
                        : e.is_number_integer() ? e.get<int>()
                                                : -1;
      // Also guards the shift below, which is undefined for a negative count or one of 32 and
      // more. A bad entry is reported and skipped; the others still count.
      if (layer < 0 || layer > 31) {
        ctx.Error(key, "unknown layer " + JsonBrief(e));
        continue;
      }
      r.bits |= 1u << layer;
    }
    m = r;
    return;
  }
  ctx.Error(key, "expected a mask integer or an array of layer names, got " + DescribeJsonType(j));
}

}  // namespace engine
