#pragma once
/*
 * The answer to a route query (AIPath::GetRoutePoint): where the route lies at
 * a distance from its start, which way it runs there, and the overtaking room
 * and speed limit interpolated between the two waypoints around that point.
 */
#include "engine/core/Math.h"

namespace Rovan {

struct RoutePoint {
  /// World position (m).
  engine::Vector3 Position{0.0f};
  /// Unit direction of travel; zero at the end of an open route.
  engine::Vector3 Direction{0.0f};
  float OvertakeZoneLeft = 0.0f;   ///< m
  float OvertakeZoneRight = 0.0f;  ///< m
  float SpeedLimit = 0.0f;         ///< m/s

  RoutePoint() = default;
  RoutePoint(const engine::Vector3& position, const engine::Vector3& direction, float overtakeZoneLeft,
             float overtakeZoneRight, float speedLimit)
      : Position(position),
        Direction(direction),
        OvertakeZoneLeft(overtakeZoneLeft),
        OvertakeZoneRight(overtakeZoneRight),
        SpeedLimit(speedLimit) {}
};

}  // namespace Rovan
