/*
 * Builds position and distance arrays from the waypoints at creation, then answers distance
 * queries from them. OnCreate drops unusable waypoints, fills the cache, bounds the speed limits
 * and, if no cache was built, prepares the fixed answer from those bounded values. GetRoutePoint
 * calls GetRoutePosition twice; each call finds a segment, blends its two waypoints' values and
 * evaluates CatmullRom. Queries write member scratch, so one route must not be queried from two
 * threads at once.
 */
#include "game/ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Rovan {

using engine::Vector3;
namespace math = engine::math;

void AIPath::OnCreate() {
  // Pruning comes before the empty test; otherwise dead entries would keep the list non-empty and
  // FirstPath could stay on a destroyed route.
  std::erase_if(AIPaths, [](const engine::Ref<AIPath>& p) { return !p; });
  if (AIPaths.empty()) sFirstPath = this;
  AIPaths.emplace_back(this);

  // A waypoint whose object is missing would pull the route through the
  // world origin; it is left out instead, so the others still make a route.
  for (size_t i = 0; i < Waypoints.size();) {
    if (!Waypoints[i].Point) {
      engine::Log::Error("AIPath {0}: waypoint {1} has no Point object; it is left out of the route", Owner().Name(),
                         static_cast<int>(i));
      Waypoints.erase(Waypoints.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  if (Waypoints.size() >= 2) CachePositionsAndDistances();
  PointsCount = static_cast<int>(Waypoints.size());
  // The inner max keeps the upper bound at 0 or above, because std::clamp is undefined when its
  // bounds are reversed.
  for (WaypointData& w : Waypoints) {
    // NaN fails both comparisons of a clamp; it reads as no limit at all (0).
    w.SpeedLimit = std::isnan(w.SpeedLimit) ? 0.0f : std::clamp(w.SpeedLimit, 0.0f, std::max(MaxSpeedLimit, 0.0f));
  }

  if (!mCached) {
    const Vector3 at = Waypoints.empty() ? GetTransform().Position() : Waypoints[0].position();
    const WaypointData none;
    const WaypointData& w = Waypoints.empty() ? none : Waypoints[0];
    mFixedPoint = RoutePoint(at, Vector3(0.0f), w.OvertakeZoneLeft, w.OvertakeZoneRight, w.SpeedLimit);
    engine::Log::Error("AIPath {0}: {1} waypoint(s); a route needs at least 2, so it answers one fixed point",
                       Owner().Name(), PointsCount);
  }
}

void AIPath::CachePositionsAndDistances() {
  const size_t n = Waypoints.size();
  Points.clear();
  Distances.clear();
  Points.reserve(n + 1);
  Distances.reserve(n + 1);
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vector3 p = Waypoints[i].position();
    Points.push_back(p);
    // Stored before the chord is added, so entry i belongs to waypoint i. Three chords of 10 m
    // give 0, 10, 20; a looped route then appends 30, while an open one leaves the closing chord
    // out.
    Distances.push_back(sum);
    sum += math::Distance(p, Waypoints[(i + 1) % n].position());
  }
  if (LoopedPath) {
    Distances.push_back(sum);
    Points.push_back(Waypoints[0].position());
  }
  mLength = Distances.empty() ? 0.0f : Distances.back();
  mCached = n >= 2;
}

engine::Transform* AIPath::GetLastPoint() const {
  return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get();
}

Vector3 AIPath::CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float i) {
  const float i2 = i * i, i3 = i2 * i;
  return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit) {
  if (!mCached) {
    overtakeZoneLeft = mFixedPoint.OvertakeZoneLeft;
    overtakeZoneRight = mFixedPoint.OvertakeZoneRight;
    speedLimit = mFixedPoint.SpeedLimit;
    return mFixedPoint.Position;
  }
  const int n = PointsCount;
  const int count = static_cast<int>(Distances.size());
  if (!std::isfinite(dist)) dist = 0.0f;  // a NaN distance would poison every value below
  float d;
  // Rounding down wraps negative distances too: -5 on a 30 m loop becomes 25.
  if (LoopedPath) {
    // A loop of coincident waypoints has no length to wrap into.
    d = mLength > 0.0f ? std::clamp(dist - std::floor(dist / mLength) * mLength, 0.0f, mLength) : 0.0f;
  } else {
    d = std::min(dist, mLength);
  }

  int i = count;
  for (int k = 0; k < count; ++k) {
    if (Distances[static_cast<size_t>(k)] > d) {
      i = k;
      break;
    }
  }
  P1n = (i + n - 1) % n;
  P2n = i % n;
  I = math::InverseLerp(Distances[static_cast<size_t>(P1n)], Distances[static_cast<size_t>(i % count)], d);

  const WaypointData& a = Waypoints[static_cast<size_t>(P1n)];
  const WaypointData& b = Waypoints[static_cast<size_t>(P2n)];
  overtakeZoneLeft = math::Lerp(a.OvertakeZoneLeft, b.OvertakeZoneLeft, I);
  overtakeZoneRight = math::Lerp(a.OvertakeZoneRight, b.OvertakeZoneRight, I);
  speedLimit = math::Lerp(a.SpeedLimit, b.SpeedLimit, I);

  if (LoopedPath) {
    P3n = (i + 1) % n;
    P0n = (i + n - 2) % n;
  } else {
    // An open route has no neighbour beyond its ends, so the end waypoint is used twice: the first
    // segment gets P0n = P1n, the last P3n = P2n.
    P0n = std::max(i - 2, 0) % n;
    P3n = std::min(i + 1, static_cast<int>(Points.size()) - 1);
  }
  P0 = Points[static_cast<size_t>(P0n)];
  P1 = Points[static_cast<size_t>(P1n)];
  P2 = Points[static_cast<size_t>(P2n)];
  P3 = Points[static_cast<size_t>(P3n)];
  return CatmullRom(P0, P1, P2, P3, I);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
  float left, right, limit, unused;
  const Vector3 position = GetRoutePosition(dist, left, right, limit);
  // The direction comes from a second sample 0.1 m on, which leaves the scratch fields describing
  // that sample. Past the end of an open route both samples coincide, hence the zero-length guard
  // below.
  const Vector3 ahead = GetRoutePosition(dist + 0.1f, unused, unused, unused);
  const Vector3 delta = ahead - position;
  const float length = math::Magnitude(delta);
  const Vector3 direction = length > 1e-6f ? delta / length : Vector3(0.0f);
  return RoutePoint(position, direction, left, right, limit);
}

}  // namespace Rovan
