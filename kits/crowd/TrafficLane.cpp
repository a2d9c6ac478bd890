/*
 * Turns a lane's authored points into world points with running distances once, at creation, then
 * answers queries in metres along the lane. PointAt and DirectionAt look a distance up through
 * Segment; Project goes the other way, from a world position to a distance. The two arrays stay
 * equally long and bad input clears both, so IsEmpty is the check a query needs before it indexes
 * them. Enter and Leave maintain the list of agents apart from this geometry.
 */
#include "kits/crowd/TrafficLane.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "kits/crowd/LaneAgent.h"

namespace engine::crowd {

void TrafficLane::OnCreate() {
  mWorld.clear();
  mLength.clear();
  // Agents come and go on lane changes; a street's worth fits without growing.
  mAgents.reserve(16);
  const Matrix4 m = GetTransform().LocalToWorldMatrix();
  float total = 0.0f;
  for (const Vector3& p : Points) {
    const Vector3 w = Vector3(m * Vector4(p, 1.0f));
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) {
      Log::Error("[TrafficLane] {0}: point {1} is not finite; the lane is left empty", Owner().Name(), mWorld.size());
      mWorld.clear();
      mLength.clear();
      return;
    }
    if (!mWorld.empty()) {
      const float d = glm::length(w - mWorld.back());
      if (d < 1e-3f) continue;  // a repeated point adds nothing
      total += d;
    }
    mWorld.push_back(w);
    mLength.push_back(total);
  }
  if (mWorld.size() < 2) {
    Log::Error("[TrafficLane] {0}: needs two distinct points; the lane is left empty", Owner().Name());
    mWorld.clear();
    mLength.clear();
  }
}

// Finds the last point at or before s. Callers rule out an empty lane first, since the clamp needs
// at least one segment. With distances 0, 10 and 25, s = 10 gives 1, and s = 30 gives 2, clamped
// to 1.
int TrafficLane::Segment(float s) const {
  const auto it = std::upper_bound(mLength.begin(), mLength.end(), s);
  const int i = static_cast<int>(it - mLength.begin()) - 1;
  return std::clamp(i, 0, static_cast<int>(mWorld.size()) - 2);
}

Vector3 TrafficLane::PointAt(float s) const {
  if (IsEmpty()) return GetTransform().Position();
  const int i = Segment(s);
  const float len = mLength[i + 1] - mLength[i];
  const float t = std::clamp((s - mLength[i]) / len, 0.0f, 1.0f);
  return mWorld[i] + (mWorld[i + 1] - mWorld[i]) * t;
}

Vector3 TrafficLane::DirectionAt(float s) const {
  if (IsEmpty()) return GetTransform().Forward();
  const int i = Segment(s);
  return (mWorld[i + 1] - mWorld[i]) / (mLength[i + 1] - mLength[i]);
}

float TrafficLane::Project(const Vector3& p) const {
  if (IsEmpty()) return 0.0f;
  float best = 0.0f, bestD2 = 1e30f;
  const int n = static_cast<int>(mWorld.size()) - 1;
  for (int i = 0; i < n; ++i) {
    const Vector3 a = mWorld[i], ab = mWorld[i + 1] - mWorld[i];
    const float len = mLength[i + 1] - mLength[i];
    // Before the start t stays negative, and so does the result: t = -0.2 on a first segment of 10
    // m gives -2.
    float t = glm::dot(p - a, ab) / (len * len);
    // The last segment runs on past the end, the first back before the start.
    if (i > 0) t = std::max(t, 0.0f);
    if (i < n - 1) t = std::min(t, 1.0f);
    const Vector3 q = a + ab * t;
    const Vector3 d = p - q;
    const float d2 = d.x * d.x + d.z * d.z;  // in plan: a lane is a line on the road
    if (d2 < bestD2) {
      bestD2 = d2;
      best = mLength[i] + t * len;
    }
  }
  return best;
}

void TrafficLane::Enter(LaneAgent& agent) { mAgents.emplace_back(&agent); }

// Erases in place instead of swapping with the last entry, which keeps the order of entry; an
// agent not on the lane changes nothing.
void TrafficLane::Leave(LaneAgent& agent) {
  const auto it = std::find_if(mAgents.begin(), mAgents.end(), [&](const Ref<LaneAgent>& a) { return a.Get() == &agent; });
  if (it != mAgents.end()) mAgents.erase(it);
}

}  // namespace engine::crowd
