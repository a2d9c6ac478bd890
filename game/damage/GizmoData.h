#pragma once
/*
 * A debug record of one recent contact (the damage controller keeps a ring of
 * 20 while EnableLogAndGizmo is on, for drawing spheres and lines at them).
 */
#include "engine/core/Math.h"

namespace Rovan {

struct GizmoData {
  engine::Vector3 Point{0.0f};   ///< Contact point (world, m).
  engine::Vector3 Normal{0.0f};  ///< The record's surface normal.
  engine::Vector3 Force{0.0f};   ///< The record's damage force.
};

}  // namespace Rovan
