#pragma once
/*
 * A half-line: origin and unit direction. Cameras make them from screen
 * points (Camera::ScreenPointToRay); physics ray casts take their parts.
 */
#include "engine/core/Math.h"

namespace engine {

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};  ///< Unit length.
  /// The point `distance` metres along the ray.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
