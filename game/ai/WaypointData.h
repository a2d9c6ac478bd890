#pragma once
/*
 * One waypoint of an AI route, authored in the scene: the object that marks
 * it (only its position is used) and the route's overtaking room and speed
 * limit there. Read by AIPath when it builds its cache.
 */
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace Rovan {

struct WaypointData {
  /// The marking object; a missing one reads as the zero vector.
  engine::Ref<engine::Transform> Point;
  /// How far (m) an AI car may move to the left of the route here.
  float OvertakeZoneLeft = 0.0f;
  /// How far (m) an AI car may move to the right of the route here.
  float OvertakeZoneRight = 0.0f;
  /// Speed limit here (m/s, the unit of VehicleController::CurrentSpeed).
  float SpeedLimit = 0.0f;

  WaypointData() = default;
  WaypointData(engine::Ref<engine::Transform> point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
      : Point(std::move(point)),
        OvertakeZoneLeft(overtakeZoneLeft),
        OvertakeZoneRight(overtakeZoneRight),
        SpeedLimit(speedLimit) {}

  /// World position of Point; zero when it is missing or destroyed.
  engine::Vector3 position() const {
    const engine::Transform* t = Point.Live();
    return t ? t->Position() : engine::Vector3(0.0f);
  }
  /// Local position of Point (for tooling); zero likewise.
  engine::Vector3 localPosition() const {
    const engine::Transform* t = Point.Live();
    return t ? t->LocalPosition() : engine::Vector3(0.0f);
  }

  template <class B>
  static void Reflect(B& b) {
    b.Field("Point", &WaypointData::Point);
    b.Field("OvertakeZoneLeft", &WaypointData::OvertakeZoneLeft);
    b.Field("OvertakeZoneRight", &WaypointData::OvertakeZoneRight);
    b.Field("SpeedLimit", &WaypointData::SpeedLimit);
  }
};

}  // namespace Rovan
