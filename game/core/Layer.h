#pragma once
/*
 * One layer index (0..31) chosen in the editor, e.g. the layer of the
 * AI-detection box in GameSettings. Converts to the plain integer wherever a
 * layer is expected. In data files it is an integer or a layer name.
 */
#include "engine/core/Reflection.h"

namespace Rovan {

class Layer {
 public:
  constexpr Layer() = default;
  constexpr Layer(int layer) : value(layer) {}
  constexpr operator int() const { return value; }

 private:
  friend struct engine::FieldTraits<Layer>;
  int value = 0;
};

}  // namespace Rovan

namespace engine {
/// An integer 0..31 or a layer name from the project's layer table; anything
/// else is a load error and keeps the previous layer.
template <>
struct FieldTraits<Rovan::Layer> {
  static void Load(Rovan::Layer& v, const Json& j, LoadContext& ctx, std::string_view key);
  static void Save(const Rovan::Layer& v, Json& j, SaveContext&) { j = v.value; }
  static void Copy(Rovan::Layer& d, const Rovan::Layer& s, CopyContext&) { d = s; }
};
}  // namespace engine
