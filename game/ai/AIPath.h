#pragma once
/*
 * A route for AI drivers: an ordered list of waypoint objects turned into a
 * smooth Catmull-Rom curve, looped (the default) or open.
 *
 * At creation the route registers itself in the process-wide registry
 * (AIPaths; the first route of an emptied registry becomes FirstPath, the
 * route of drivers that have none) and caches its waypoint positions and
 * the cumulative chord distance to each, once: moving a waypoint later does
 * not change the route. Afterwards it answers one question, many times per
 * physics step: the point at a distance along the route, with its
 * direction, overtaking room and speed limit (GetRoutePoint).
 *
 * Distance runs along the straight chords; inside a segment the spline
 * parameter is the fraction of the chord covered (no arc-length
 * re-parameterisation). A query scans Distances linearly and evaluates one
 * spline: no allocation, no scene object read. Queries write the scratch
 * fields (P0n.., I, P0..), which carry nothing between queries.
 *
 * Degenerate authoring, decided here: a waypoint without a Point object at
 * creation is left out of the route with an error line; a route of fewer
 * than 2 waypoints has no cache, reports an error and answers one fixed point
 * (its only waypoint, else its own position) with a zero direction. Drivers
 * refuse such a route (CanAnswerQueries).
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/RoutePoint.h"
#include "game/ai/WaypointData.h"

namespace Rovan {

class AIPath : public engine::Behaviour {
 public:
  /// The route closes from the last waypoint back to the first.
  bool LoopedPath = true;
  /// Upper bound applied to every waypoint's SpeedLimit (m/s).
  float MaxSpeedLimit = 150.0f;
  /// Configuration for AI cars on this route that have none of their own.
  engine::Ref<BaseAIConfigAsset> AIConfigAsset;
  /// Waypoints in driving order.
  std::vector<WaypointData> Waypoints;

  /// Every route created in this process; destroyed entries are pruned when the next route is created.
  static inline std::vector<engine::Ref<AIPath>> AIPaths;
  /// The route drivers without one use; may point at a destroyed route (test it with Live()).
  static engine::Ref<AIPath> FirstPath() { return sFirstPath; }
  static void SetFirstPath(engine::Ref<AIPath> path) { sFirstPath = std::move(path); }

  /// Number of waypoints, fixed at creation.
  int PointsCount = 0;
  /// Cached positions; a looped route repeats the first at the end. Empty without a cache.
  std::vector<engine::Vector3> Points;
  /// Cumulative chord distance (m) from waypoint 0 to each entry of Points.
  std::vector<float> Distances;

  // Scratch of the last query: indices of the four control points, the spline parameter, the points.
  int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
  float I = 0.0f;
  engine::Vector3 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};

  /// Total route length (m), the closing segment included on a looped route.
  float Length() const { return mLength; }
  /// True when the cache exists (at least 2 waypoints).
  bool CanAnswerQueries() const { return mCached; }
  /// The last waypoint's Point (no game code calls it); null for an empty list.
  engine::Transform* GetLastPoint() const;

  /// The route point at `dist` metres from waypoint 0.
  RoutePoint GetRoutePoint(float dist);
  /// Position on the spline at `dist`, and the three waypoint values interpolated there.
  engine::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);
  /// Uniform Catmull-Rom point between p1 (i = 0) and p2 (i = 1).
  static engine::Vector3 CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                    const engine::Vector3& p3, float i);
  /// Builds Points, Distances and Length from the waypoints.
  void CachePositionsAndDistances();

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("LoopedPath", &AIPath::LoopedPath);
    b.Field("MaxSpeedLimit", &AIPath::MaxSpeedLimit);
    b.Field("AIConfigAsset", &AIPath::AIConfigAsset);
    b.Field("Waypoints", &AIPath::Waypoints);
  }

 private:
  static inline engine::Ref<AIPath> sFirstPath;
  float mLength = 0.0f;
  bool mCached = false;
  /// What a route without a cache answers.
  RoutePoint mFixedPoint;
};

}  // namespace Rovan
