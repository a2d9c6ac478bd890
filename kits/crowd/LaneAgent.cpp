/*
 * Keeps an agent's place as a lane and a distance mS along it, and derives from that the speed to
 * aim for. JoinLane sets the first lane and picks the next; after that SetDistance updates the
 * place and changes lanes, and TargetSpeed reads it. Lanes hold lists of their agents, which
 * MoveTo keeps in step with mLane; GapAhead and StartClear read the others' mS through those
 * lists.
 */
#include "kits/crowd/LaneAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace engine::crowd {

namespace {
constexpr float cStopMargin = 0.8f;      // m from the front to the lane's end when stopped
constexpr float cCommitDistance = 3.0f;  // m: this close to the line with leave to go, it goes
constexpr float cLookForAgents = 80.0f;  // m into the next lane
constexpr float cNone = std::numeric_limits<float>::max();
}  // namespace

// Before JoinLane has succeeded there is no lane to return to; afterwards a re-enabled agent
// rejoins its lane at the mS it had.
void LaneAgent::OnEnable() {
  if (mJoined) {
    if (TrafficLane* l = mLane.Live()) l->Enter(*this);
  }
}

void LaneAgent::OnDisable() {
  if (TrafficLane* l = mLane.Get()) l->Leave(*this);
}

void LaneAgent::TagColliders(const char* tag) {
  for (Collider* c : GetComponentsInChildren<Collider>(Inactive::Include)) {
    if (c->Owner().CompareTag("Untagged")) c->Owner().SetTag(tag);
  }
}

void LaneAgent::JoinLane() {
  TrafficLane* lane = Lane.Live();
  if (!lane || lane->IsEmpty()) return;
  mLane = lane;
  mS = std::clamp(lane->Project(GetTransform().Position()), 0.0f, lane->Length());
  lane->Enter(*this);
  mJoined = true;
  PickNext();
}

void LaneAgent::PickNext() {
  mNext.Reset();
  const TrafficLane* lane = mLane.Live();
  if (!lane || lane->Next.empty()) return;
  const int n = static_cast<int>(lane->Next.size());
  for (int k = 0; k < n; ++k) {
    // The double modulo keeps the index in range for a negative Choice: with n = 3, mPicks = 0 and
    // Choice = -1, k = 0 gives 2. Later k values try the other lanes when that one is missing or
    // empty.
    const int i = ((mPicks + Choice + k) % n + n) % n;
    if (TrafficLane* next = lane->Next[i].Live(); next && !next->IsEmpty()) {
      mNext = next;
      break;
    }
  }
  ++mPicks;
}

void LaneAgent::MoveTo(TrafficLane& lane, float s) {
  if (TrafficLane* old = mLane.Get()) old->Leave(*this);
  mLane = &lane;
  lane.Enter(*this);
  mS = s;
  // Leave to go belongs to the approach just passed; the next one must be judged afresh, and must
  // not look as if it had just closed.
  mCommitted = false;
  mWasAllowed = false;
  ++mLaneChanges;
  PickNext();
}

bool LaneAgent::StartClear(const TrafficLane& lane) const {
  for (const Ref<LaneAgent>& a : lane.Agents()) {
    const LaneAgent* o = a.Live();
    // Compares the other agent's rear with the room needed: at the default sizes its centre must
    // be at least 4.4 + 2.5 + 2.2 = 9.1 m along the lane.
    if (o && o != this && o->mS - 0.5f * o->Length < Length + StandstillGap) return false;
  }
  return true;
}

void LaneAgent::SetDistance(float s) {
  mS = s;
  // One call may cross several short lanes; the bound ends the loop even if they form a ring.
  for (int guard = 0; guard < 4; ++guard) {
    TrafficLane* lane = mLane.Live();
    if (!lane) return;
    TrafficLane* next = mNext.Live();
    if (next) {
      if (mS < lane->Length()) return;
      // The overshoot carries over: 52 m on a 50 m lane becomes 2 m on the next.
      MoveTo(*next, mS - lane->Length());
      continue;
    }
    // A way out: recycle once the front has reached its end.
    if (mS + 0.5f * Length + cStopMargin < lane->Length()) return;
    TrafficLane* again = lane->Respawn.Live();
    if (!again || again->IsEmpty() || !StartClear(*again)) {
      // Holds the place at the lane's end until a later call finds the respawn lane clear.
      mS = std::min(mS, lane->Length());
      return;
    }
    // Puts the rear bumper 0.5 m inside the lane, so a 4.4 m agent starts at 2.7 m.
    MoveTo(*again, std::min(0.5f * Length + 0.5f, again->Length()));
    Teleport(again->PointAt(mS), again->DirectionAt(mS));
    return;
  }
}

bool LaneAgent::MayEnter(const TrafficLane& lane, const TrafficLane* next) const {
  if (!next) {
    const TrafficLane* again = lane.Respawn.Live();
    return again && !again->IsEmpty() && StartClear(*again);
  }
  const CrossingApproach* a = lane.Approach.Live();
  if (!a) return true;
  // Comes before the light checks, so pedestrians hold the agent even on green or blinking.
  if (a->roamersOnCrosswalk() > 0) return false;
  if (a->flicker()) return true;
  if (next->OnArrow) return a->arrowMoveState() || a->forwardMoveState();
  return a->forwardMoveState();
}

float LaneAgent::GapAhead() const {
  const TrafficLane* lane = mLane.Live();
  if (!lane) return cNone;
  float best = cNone;
  for (const Ref<LaneAgent>& r : lane->Agents()) {
    const LaneAgent* o = r.Live();
    if (!o || o == this) continue;
    // Side by side at the same distance (placed so): the older one leads.
    if (o->mS > mS || (o->mS == mS && o < this)) best = std::min(best, o->mS - mS - 0.5f * (o->Length + Length));
  }
  const float remaining = lane->Length() - mS;
  if (const TrafficLane* next = mNext.Live(); next && remaining < cLookForAgents) {
    for (const Ref<LaneAgent>& r : next->Agents()) {
      const LaneAgent* o = r.Live();
      if (!o || o == this) continue;
      // With 10 m remaining, the other 5 m into the next lane and both 4.4 m long, the gap is 10.6
      // m.
      best = std::min(best, remaining + o->mS - 0.5f * (o->Length + Length));
    }
  }
  return best;
}

float LaneAgent::TargetSpeed(float v) {
  TrafficLane* lane = mLane.Live();
  if (!lane || lane->IsEmpty()) {
    mWaiting = false;
    return 0.0f;
  }
  const TrafficLane* next = mNext.Live();
  const float a = std::max(Deceleration, 0.1f);
  const float remaining = lane->Length() - mS;
  float target = std::min(MaxSpeed, lane->SpeedLimit);
  if (next) {
    const float limit = std::min(MaxSpeed, next->SpeedLimit);
    // The highest speed from which braking at a still reaches the next limit in time: for limit 5,
    // a = 3 and 12.5 m left, sqrt(25 + 75) = 10 m/s.
    target = std::min(target, std::sqrt(limit * limit + 2.0f * a * std::max(remaining - 0.5f * Length, 0.0f)));
  }
  const float gap = std::min(GapAhead(), mObstacle);
  if (gap != cNone) {
    const float room = std::max(gap - StandstillGap, 0.0f);
    // The time gap rules at larger distances, the braking curve close up: 6 m of room at the
    // defaults gives min(5, 6) = 5 m/s.
    target = std::min(target, std::min(room / std::max(TimeGap, 0.1f), std::sqrt(2.0f * a * room)));
  }
  mWaiting = false;
  const bool stopLine = !next || lane->Approach.Live();
  if (stopLine && !mCommitted) {
    const float toLine = remaining - 0.5f * Length - cStopMargin;
    const bool allowed = MayEnter(*lane, next);
    // True only in the step where leave is withdrawn. At 10 m/s and 6 m/s² the agent then goes on
    // if the line is nearer than about 8.3 m.
    const bool justClosed = mWasAllowed && !allowed;
    mWasAllowed = allowed;
    if (allowed) {
      if (next && toLine < cCommitDistance) mCommitted = true;
    } else if (justClosed && next && v > 2.0f && v * v > 2.0f * std::max(HardDeceleration, a) * std::max(toLine, 0.0f)) {
      mCommitted = true;  // too close to stop for a light that has just changed
    } else {
      mWaiting = true;
      // The cut at 0.05 m also keeps a negative toLine, with the front past the line, out of the
      // square root.
      target = toLine <= 0.05f ? 0.0f : std::min(target, std::sqrt(2.0f * a * toLine));
    }
  }
  return std::max(target, 0.0f);
}

Vector3 LaneAgent::PointAhead(float ahead) const {
  const TrafficLane* lane = mLane.Live();
  if (!lane) return GetTransform().Position();
  const float s = mS + ahead;
  const TrafficLane* next = mNext.Live();
  if (s > lane->Length() && next) return next->PointAt(s - lane->Length());
  // Without a next lane the path continues straight along its final direction, so a point asked
  // for beyond the end still lies ahead.
  if (s > lane->Length()) return lane->PointAt(lane->Length()) + lane->DirectionAt(lane->Length()) * (s - lane->Length());
  return lane->PointAt(s);
}

Vector3 LaneAgent::DirectionAhead(float ahead) const {
  const TrafficLane* lane = mLane.Live();
  if (!lane) return GetTransform().Forward();
  const float s = mS + ahead;
  const TrafficLane* next = mNext.Live();
  if (s > lane->Length() && next) return next->DirectionAt(s - lane->Length());
  return lane->DirectionAt(s);
}

}  // namespace engine::crowd
