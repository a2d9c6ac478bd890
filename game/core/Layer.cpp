/*
 * Loads a layer from JSON given as an index or a name, assigning only after the value has passed
 * its check.
 */
#include "game/core/Layer.h"

#include "engine/core/Layers.h"

namespace engine {

void FieldTraits<Rovan::Layer>::Load(Rovan::Layer& v, const Json& j, LoadContext& ctx, std::string_view key) {
  if (j.is_number_integer()) {
    // The wide type lets the range check see numbers too big for a 32-bit int: 4294967296 narrowed
    // first would typically become 0 and pass.
    const long long layer = j.get<long long>();
    if (layer < 0 || layer > 31) {
      ctx.Error(key, "layer " + std::to_string(layer) + " is outside 0..31");
      return;
    }
    v.value = static_cast<int>(layer);
  } else if (j.is_string()) {
    const int layer = Layers::NameToLayer(j.get<std::string>());
    if (layer < 0) {
      ctx.Error(key, "unknown layer name \"" + j.get<std::string>() + "\"");
      return;
    }
    v.value = layer;
  } else {
    ctx.Error(key, "expected a layer index or name, got " + DescribeJsonType(j));
  }
}

}  // namespace engine
