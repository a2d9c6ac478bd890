#pragma once
/*
 * How hard a breaking window sounds. A window (GlassDO) carries one; the
 * vehicle's sound component (VehicleSFX) picks the clip by it. Kept in the
 * damage layer so that glass need not know the sound code.
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"

namespace Rovan {

enum class GlassShardsType { None = 0, Easy = 1, Medium = 2, Hard = 3 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::GlassShardsType> {
  static constexpr std::string_view list[] = {"None", "Easy", "Medium", "Hard"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine
