/*
 * Resolves an authored polyline into walking lanes in world space, then answers queries by lane
 * number and distance. OnCreate runs Build, which filters the points, offsets them sideways for
 * each lane, measures the distances and ends in ResolveCrossings; only then are the spawn points
 * added. Wrap, Sample and NearestDistance read the result through GetLane, where null stands for a
 * lane the path lacks. After creation the geometry stays fixed and just the lists of walkers
 * change. A failed Build leaves no lanes, so queries fall back to defaults and registration does
 * nothing.
 */
#include "kits/crowd/WalkPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "kits/crowd/SpawnPoint.h"

namespace engine::crowd {

namespace {

constexpr size_t cWalkersPerLane = 64;  ///< reserved; more only allocate once

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Horizontal unit vector to the right of a direction (left-handed, y up: right = up x forward).
Vector3 RightOf(const Vector3& dir) {
  // Leaves y out, so lanes on a slope keep their full horizontal offset. Walking along +z gives +x
  // as right; a vertical direction has no right side, and +x is used instead.
  Vector3 r(dir.z, 0.0f, -dir.x);
  const float len = std::sqrt(r.x * r.x + r.z * r.z);
  return len > 1e-6f ? r / len : Vector3(1.0f, 0.0f, 0.0f);
}

}  // namespace

Ref<SpawnPoint> WalkPath::spawnPoint(int lane) const {
  if (lane < 0 || lane >= static_cast<int>(mSpawnPoints.size())) return {};
  return mSpawnPoints[static_cast<size_t>(lane)];
}

// The pointer leads into mLanes, which only Build resizes, so it stays usable after creation for
// as long as the path exists.
const PathLane* WalkPath::GetLane(int lane) const {
  if (lane < 0 || lane >= static_cast<int>(mLanes.size())) return nullptr;
  return &mLanes[static_cast<size_t>(lane)];
}

int WalkPath::PartnerLane(int lane) const {
  // Flipping the lowest bit pairs lanes 0 and 1, 2 and 3, and so on, which run opposite ways. With
  // three lanes, lane 2 would pair with 3, which does not exist, so it gets -1.
  const int partner = lane ^ 1;
  return partner < LaneCount() ? partner : -1;
}

float WalkPath::Wrap(int lane, float d) const {
  const PathLane* l = GetLane(lane);
  if (!l || l->length <= 0.0f) return 0.0f;
  if (!Loop) return std::clamp(d, 0.0f, l->length);
  // fmod keeps the sign of d, so a negative remainder is moved up by one length: on a 20 m loop -3
  // becomes 17, and 20 becomes 0.
  d = std::fmod(d, l->length);
  return d < 0.0f ? d + l->length : d;
}

Vector3 WalkPath::Sample(int lane, float d, int& segment, Vector3& direction) const {
  const PathLane* l = GetLane(lane);
  if (!l || l->points.empty()) {
    direction = Vector3(0.0f, 0.0f, 1.0f);
    return GetTransform().Position();
  }
  const int n = static_cast<int>(l->points.size());
  const int segments = Loop ? n : n - 1;
  if (segments <= 0) {
    direction = Vector3(0.0f, 0.0f, 1.0f);
    return l->points[0];
  }
  d = Wrap(lane, d);
  // The hint may be far off, as after wrapping from the end of a loop to its start. The clamp
  // keeps the indices in range, and the loops below then step to the right segment, however many
  // steps that takes.
  int s = std::clamp(segment, 0, segments - 1);
  // Walkers move a few centimetres per step: the segment is the hint or a
  // neighbour, so these loops run once or twice.
  while (s > 0 && d < l->distances[static_cast<size_t>(s)]) --s;
  while (s < segments - 1 && d >= l->distances[static_cast<size_t>(s + 1)]) ++s;
  segment = s;
  const Vector3& a = l->points[static_cast<size_t>(s)];
  const Vector3& b = l->points[static_cast<size_t>((s + 1) % n)];
  const float d0 = l->distances[static_cast<size_t>(s)];
  const float d1 = l->distances[static_cast<size_t>(s + 1)];
  const float span = d1 - d0;
  const Vector3 ab = b - a;
  // Offsetting can shrink a segment to nothing on the inside of a corner even though the path's
  // own points are apart; the guard avoids dividing by zero there.
  direction = span > 1e-6f ? ab / span : Vector3(0.0f, 0.0f, 1.0f);
  const float t = span > 1e-6f ? std::clamp((d - d0) / span, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

// Tests each segment in plan, with the nearest point clamped to the segment's ends, so the cost
// grows with the number of points. On a tie the earlier segment in walking order wins, because
// only a smaller distance replaces the best.
float WalkPath::NearestDistance(int lane, const Vector3& p) const {
  const PathLane* l = GetLane(lane);
  if (!l) return 0.0f;
  const int n = static_cast<int>(l->points.size());
  const int segments = Loop ? n : n - 1;
  float best = 0.0f, bestSq = 1e30f;
  for (int s = 0; s < segments; ++s) {
    const Vector3& a = l->points[static_cast<size_t>(s)];
    const Vector3& b = l->points[static_cast<size_t>((s + 1) % n)];
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    const float t = len2 > 1e-9f ? std::clamp(((p.x - a.x) * abx + (p.z - a.z) * abz) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = a.x + abx * t - p.x, dz = a.z + abz * t - p.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 < bestSq) {
      bestSq = d2;
      best = l->distances[static_cast<size_t>(s)] + t * (l->distances[static_cast<size_t>(s + 1)] - l->distances[static_cast<size_t>(s)]);
    }
  }
  return best;
}

// Stores a bare pointer, so a walker must unregister before it is destroyed. Registering twice on
// the same lane has no effect.
void WalkPath::Register(Walker& w, int lane) {
  if (lane < 0 || lane >= LaneCount()) return;
  auto& list = mLanes[static_cast<size_t>(lane)].walkers;
  if (std::find(list.begin(), list.end(), &w) == list.end()) list.push_back(&w);
}

void WalkPath::Unregister(Walker& w, int lane) {
  if (lane < 0 || lane >= LaneCount()) return;
  auto& list = mLanes[static_cast<size_t>(lane)].walkers;
  auto it = std::find(list.begin(), list.end(), &w);
  // The list has no order to keep, so the last entry fills the gap and nothing needs shifting.
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
}

void WalkPath::OnCreate() {
  Build();
  // One spawn point per lane, at the lane's start.
  for (int lane = 0; lane < LaneCount(); ++lane) {
    SceneObject& o = SceneObject::Create(Format("SpawnPoint {0}", lane));
    o.GetTransform().SetParent(&GetTransform(), false);
    o.GetTransform().SetPosition(mLanes[static_cast<size_t>(lane)].points.front());
    SpawnPoint& sp = o.AddComponent<SpawnPoint>();
    sp.Bind(*this, lane);
    mSpawnPoints.emplace_back(&sp);
  }
}

void WalkPath::OnStart() {}

void WalkPath::Build() {
  if (mBuilt) return;
  // Set before the checks, so a path that fails them is not built again.
  mBuilt = true;
  std::vector<Vector3> world;
  world.reserve(Points.size());
  // Dropped and merged points shift the indices after them, so this maps authored to resolved
  // ones: points A, A, B give 0, 0, 1. ResolveCrossings needs it to find the authored crosswalk
  // points.
  mKept.assign(Points.size(), -1);
  for (size_t i = 0; i < Points.size(); ++i) {
    if (!Finite(Points[i])) {
      Log::Error("[WalkPath] {0}: Points[{1}] is not finite; point left out", Owner().Name(), i);
      continue;
    }
    const Vector3 p = GetTransform().TransformPoint(Points[i]);
    // Repeated points would make zero-length segments without a direction:
    // they merge into the point before.
    if (!world.empty() && glm::length(p - world.back()) < 1e-3f) {
      mKept[i] = static_cast<int>(world.size()) - 1;
      continue;
    }
    mKept[i] = static_cast<int>(world.size());
    world.push_back(p);
  }
  // A loop closes by itself, so a last point that repeats the first would add a segment without
  // length. With five points, the fifth equal to the first, index 4 is removed and entries of 4
  // become 0.
  if (Loop && world.size() > 2 && glm::length(world.front() - world.back()) < 1e-3f) {
    world.pop_back();
    for (int& k : mKept)
      if (k == static_cast<int>(world.size())) k = 0;
  }
  if (world.size() < 2) {
    Log::Error("[WalkPath] {0}: a walking path needs at least two distinct points; it has no lanes", Owner().Name());
    return;
  }
  if (Lanes < 1 || Lanes > 16) {
    Log::Error("[WalkPath] {0}: Lanes is {1}; using 1", Owner().Name(), Lanes);
    Lanes = 1;
  }
  if (!std::isfinite(LaneWidth) || LaneWidth < 0.0f || LaneWidth > 20.0f) {
    Log::Error("[WalkPath] {0}: LaneWidth is {1}; using 1 m", Owner().Name(), LaneWidth);
    LaneWidth = 1.0f;
  }
  const int n = static_cast<int>(world.size());
  // Mitred offset of every point: the average of the neighbouring segments'
  // right vectors, stretched by 1 / cos(half the turn) and capped at 2x.
  std::vector<Vector3> side(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const bool first = k == 0, last = k == n - 1;
    Vector3 inDir(0.0f), outDir(0.0f);
    if (!first || Loop) inDir = world[static_cast<size_t>(k)] - world[static_cast<size_t>((k - 1 + n) % n)];
    if (!last || Loop) outDir = world[static_cast<size_t>((k + 1) % n)] - world[static_cast<size_t>(k)];
    // Each end of an open path has a single neighbour and borrows that segment's direction, so the
    // lanes end square to the path.
    if (glm::length(inDir) < 1e-6f) inDir = outDir;
    if (glm::length(outDir) < 1e-6f) outDir = inDir;
    const Vector3 rIn = RightOf(inDir), rOut = RightOf(outDir);
    Vector3 m = rIn + rOut;
    const float len = std::sqrt(m.x * m.x + m.z * m.z);
    // In a full about-turn the two right vectors cancel out and leave no average to scale, so the
    // outgoing side is taken.
    m = len > 1e-6f ? m / len : rOut;
    // A turn of 90 degrees gives c = 0.707 and a side vector 1.41 long, which keeps a lane at its
    // full offset from both segments. The floor of 0.5 takes over for turns sharper than 120
    // degrees.
    const float c = std::max(0.5f, m.x * rOut.x + m.z * rOut.z);
    side[static_cast<size_t>(k)] = m / c;
  }
  mLanes.resize(static_cast<size_t>(Lanes));
  for (int i = 0; i < Lanes; ++i) {
    PathLane& lane = mLanes[static_cast<size_t>(i)];
    lane.forward = (i % 2) == 0;
    // Two lanes 1 m wide lie at +0.5 and -0.5, three at +1, 0 and -1; positive is right of the
    // path in point order, also for lanes walked backwards.
    const float offset = (0.5f * static_cast<float>(Lanes - 1) - static_cast<float>(i)) * LaneWidth;
    lane.points.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      // Walking order: point order for forward lanes, reversed for the others.
      const int src = lane.forward ? k : n - 1 - k;
      lane.points[static_cast<size_t>(k)] = world[static_cast<size_t>(src)] + side[static_cast<size_t>(src)] * offset;
    }
    const int segments = Loop ? n : n - 1;
    // One more entry than segments: on a loop the extra one measures the closing segment, so
    // segment s always runs from distances[s] to distances[s + 1].
    lane.distances.assign(static_cast<size_t>(segments + 1), 0.0f);
    for (int s = 0; s < segments; ++s) {
      const Vector3 d = lane.points[static_cast<size_t>((s + 1) % n)] - lane.points[static_cast<size_t>(s)];
      lane.distances[static_cast<size_t>(s + 1)] = lane.distances[static_cast<size_t>(s)] + glm::length(d);
    }
    lane.length = lane.distances.back();
    lane.walkers.reserve(cWalkersPerLane);
  }
  // Comes last because it reads the finished distances of the lanes as well as mKept.
  ResolveCrossings();
}

void WalkPath::ResolveCrossings() {
  const int n = static_cast<int>(mLanes.front().points.size());
  for (size_t c = 0; c < Crosswalks.size(); ++c) {
    const PathCrosswalk& cw = Crosswalks[c];
    const auto kept = [&](int authored) {
      return authored >= 0 && authored < static_cast<int>(mKept.size()) ? mKept[static_cast<size_t>(authored)] : -1;
    };
    int from = kept(cw.From), to = kept(cw.To);
    if (from < 0 || to < 0) {
      Log::Error("[WalkPath] {0}: Crosswalks[{1}] names point {2}, which the path does not have; left out",
                 Owner().Name(), c, from < 0 ? cw.From : cw.To);
      continue;
    }
    // From and To may be authored in either order. If both merged into one point they are equal
    // here, match neither test below and are reported as not being neighbours.
    if (from > to) std::swap(from, to);
    // The segment's index in point order: from, or n-1 for the closing segment of a loop.
    int segment = -1;
    if (from >= 0 && to < n && to == from + 1) segment = from;
    if (Loop && from == 0 && to == n - 1) segment = n - 1;
    if (segment < 0) {
      Log::Error("[WalkPath] {0}: Crosswalks[{1}] joins points {2} and {3}, which are not neighbours on the path; left out",
                 Owner().Name(), c, cw.From, cw.To);
      continue;
    }
    // A crosswalk left with an empty approach is still added to the lanes, so walkers know when
    // they are on it. The component is looked up just this once; one added to the object later is
    // not noticed.
    Ref<CrossingApproach> approach;
    if (SceneObject* o = cw.Approach.Live()) {
      approach = Ref<CrossingApproach>(o->GetComponent<CrossingApproach>());
      if (!approach)
        Log::Error("[WalkPath] {0}: Crosswalks[{1}]: {2} has no crossing approach; the crosswalk is always open",
                   Owner().Name(), c, o->Name());
    } else {
      Log::Error("[WalkPath] {0}: Crosswalks[{1}] names no approach; the crosswalk is always open", Owner().Name(), c);
    }
    for (PathLane& lane : mLanes) {
      // Point-order segment p (point p to p+1) is walking-order segment p on a
      // forward lane. A backward lane walks it as segment n-2-p; on a loop the
      // closing segment (p = n-1) stays n-1, which the modulo gives.
      int s = segment;
      // With four points, p = 0 becomes segment 2 on an open path, and on a loop 6 % 4 = 2 as
      // well, while the closing p = 3 gives 3 % 4 = 3.
      if (!lane.forward) s = Loop ? (n - 1 - segment + n - 1) % n : n - 2 - segment;
      lane.crossings.push_back({lane.distances[static_cast<size_t>(s)], lane.distances[static_cast<size_t>(s + 1)], approach});
    }
  }
  // Crosswalks can be authored in any order, and backward lanes meet them in reverse, so each lane
  // is sorted by its own distances.
  for (PathLane& lane : mLanes)
    std::sort(lane.crossings.begin(), lane.crossings.end(),
              [](const LaneCrossing& a, const LaneCrossing& b) { return a.start < b.start; });
}

}  // namespace engine::crowd
