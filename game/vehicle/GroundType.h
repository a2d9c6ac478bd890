#pragma once
/*
 * The kinds of ground a wheel can roll on; the key of the ground
 * configurations. Names are usable in data files ("Asphalt", "Sand", ...).
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"

namespace Rovan {

enum class GroundType { Default = 0, Asphalt = 1, Ground = 2, Sand = 3, Gravel = 4, Dirt = 5, Desert = 6 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::GroundType> {
  static constexpr std::string_view list[] = {"Default", "Asphalt", "Ground", "Sand", "Gravel", "Dirt", "Desert"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine
