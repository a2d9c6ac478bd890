#pragma once
/*
 * Which trigger event starts a hint text's fade (see DisappearingText):
 * something entering the zone, or something leaving it.
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"

namespace Rovan::UI {

enum class DisappearAction { OnEnterZone = 0, OnExitZone = 1 };

}  // namespace Rovan::UI

namespace engine {
template <>
struct EnumNames<Rovan::UI::DisappearAction> {
  static constexpr std::string_view list[] = {"OnEnterZone", "OnExitZone"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine
