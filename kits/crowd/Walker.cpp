#include "kits/crowd/Walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "kits/crowd/CrowdLayers.h"
#include "kits/crowd/WalkPath.h"

namespace engine::crowd {

namespace {
constexpr float cLookAhead = 4.0f;  ///< m: crosswalks and walkers further ahead do not matter yet
constexpr float cFar = 1e9f;
}  // namespace

void Walker::Place(WalkPath& path, int lane, float distance) {
  Leave();
  Path = Ref<WalkPath>(&path);
  Lane = lane;
  StartDistance = distance;
  mPath = Path;
  mLane = lane;
  if (!path.GetLane(lane)) {
    Log::Error("[Walker] {0}: {1} has no lane {2}; the walker stands still", Owner().Name(), path.Owner().Name(), lane);
    mLane = -1;
    return;
  }
  mDistance = std::isfinite(distance) ? path.Wrap(lane, distance) : 0.0f;
  if (IsActiveAndEnabled()) Join();
}

void Walker::OnStart() {
  if (mPath || !Path) return;
  float d = StartDistance;
  if (d < 0.0f) d = Path->NearestDistance(Lane, GetTransform().Position());
  Place(*Path, Lane, d);
}

void Walker::OnCreate() { ConfigureCrowdLayers(GetRuntime()); }

void Walker::OnEnable() { Join(); }

void Walker::OnDisable() {
  Leave();
  mCurrentSpeed = 0.0f;
}

void Walker::Join() {
  WalkPath* p = mPath.Live();
  if (mJoined || !p || mLane < 0) return;
  p->Register(*this, mLane);
  mJoined = true;
}

void Walker::Leave() {
  if (!mJoined) return;
  if (WalkPath* p = mPath.Live()) p->Unregister(*this, mLane);
  mJoined = false;
}

void Walker::SetAnimState(WalkerAnim s) {
  if (s == animState) return;
  previousAnimState = animState;
  animState = s;
}

void Walker::Advance(float metres) {
  WalkPath* p = mPath.Live();
  const PathLane* lane = p ? p->GetLane(mLane) : nullptr;
  if (!lane || !(metres > 0.0f)) return;
  const float d = mDistance + metres;
  if (p->IsLoop() || d < lane->length) {
    mDistance = p->Wrap(mLane, d);
    return;
  }
  const int partner = p->PartnerLane(mLane);
  if (partner < 0) {
    mDistance = lane->length;
    return;
  }
  // The end of a lane is the start of its partner: turn round onto it.
  p->Unregister(*this, mLane);
  mLane = partner;
  mDistance = 0.0f;
  if (mJoined) p->Register(*this, mLane);
}

void Walker::OnFixedStep() {
  WalkPath* p = mPath.Live();
  const PathLane* lane = p ? p->GetLane(mLane) : nullptr;
  const float dt = GetTime().FixedDelta();
  if (!lane || !(dt > 0.0f)) return;
  const bool loop = p->IsLoop();
  const float len = lane->length;

  // How far the walker may go before it must stand: the kerb of a closed
  // crosswalk, the walker ahead, or the end of an open lane without a partner.
  float limit = cFar;
  mToCrosswalk = cFar;
  mOnCrosswalk = false;
  bool heldByLight = false;
  for (const LaneCrossing& c : lane->crossings) {
    if (mDistance >= c.start && mDistance < c.end) {
      mOnCrosswalk = true;
      mToCrosswalk = c.start - mDistance;
      continue;
    }
    float ahead = c.start - mDistance;
    if (ahead < 0.0f) {
      if (!loop) continue;
      ahead += len;
    }
    if (!mOnCrosswalk) mToCrosswalk = std::min(mToCrosswalk, ahead);
    if (ahead > cLookAhead) continue;
    const CrossingApproach* a = c.approach.Live();
    if (a && !a->peopleMoveState()) {
      const float stand = ahead - KerbMargin;
      if (stand < limit) {
        limit = stand;
        heldByLight = true;
      }
    }
  }
  float nearest = cFar;
  for (const Walker* w : lane->walkers) {
    if (w == this) continue;
    float ahead = w->mDistance - mDistance;
    if (loop && ahead < 0.0f) ahead += len;
    // Two walkers at the same spot: the younger object yields.
    if (ahead > 0.0f || (ahead == 0.0f && w->InstanceId() < InstanceId())) nearest = std::min(nearest, ahead);
  }
  if (nearest < cLookAhead && nearest - Gap < limit) {
    limit = nearest - Gap;
    heldByLight = false;
  }
  if (!loop && p->PartnerLane(mLane) < 0) limit = std::min(limit, len - mDistance);

  // Slow down so that the walker can stop within the limit: v^2 = 2 a s.
  const float room = std::max(0.0f, limit);
  const float allowed = std::sqrt(2.0f * Acceleration * room);
  const float target = std::min(WalkSpeed, allowed);
  const float dv = Acceleration * dt;
  mCurrentSpeed = std::clamp(target, mCurrentSpeed - dv, mCurrentSpeed + dv);
  mCurrentSpeed = std::clamp(mCurrentSpeed, 0.0f, room / dt);
  // The braking curve only tends to 0 at the stop point: call it stopped.
  if (target < cStopSpeed && mCurrentSpeed < cStopSpeed) mCurrentSpeed = 0.0f;
  mHeldByLight = heldByLight && mCurrentSpeed < cStopSpeed;
  SetAnimState(mCurrentSpeed >= cStopSpeed || target >= cStopSpeed ? WalkerAnim::Walk : WalkerAnim::Idle);
}

}  // namespace engine::crowd
