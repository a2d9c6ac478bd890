#pragma once
/*
 * The unit in which speeds are shown (km/h or mph). Chosen in GameSettings and
 * read by the vehicle speed readout and the dashboard.
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"

namespace Rovan {

enum class MeasurementSystem { KM = 0, Mile = 1 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::MeasurementSystem> {
  static constexpr std::string_view list[] = {"KM", "Mile"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine
