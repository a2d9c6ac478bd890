#pragma once
/*
 * The lamp group a crossing's blink acts on (SemaphoreSystem): the car
 * greens of the served way, its arrows, or the pedestrian greens.
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"

namespace Rovan {

enum class FlickType { CarGreen = 0, Arrow = 1, PeopleGreen = 2 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::FlickType> {
  static constexpr std::string_view list[] = {"CarGreen", "Arrow", "PeopleGreen"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine
