/*
 * Keeps the ring buffer behind a trail. UpdateTrail first drops expired points from the head, then
 * appends the object's position if it has moved far enough; AddPosition appends without the
 * distance check. Both go through Push, and the live points are the mCount slots from mHead on,
 * wrapping at the end of mPoints.
 */
#include "engine/render/components/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void TrailRenderer::SetCapacity(int points) {
  mCapacity = std::clamp(points, 2, 65536);
  mPoints.assign(static_cast<size_t>(mCapacity), Point{});
  Clear();
}

void TrailRenderer::OnCreate() { SetCapacity(mCapacity); }

void TrailRenderer::OnEnable() {
  // Reflect exposes mCapacity directly, so it can change without the buffer; a mismatch is settled
  // here, which also clears the trail.
  if (mPoints.size() != static_cast<size_t>(std::clamp(mCapacity, 2, 65536))) SetCapacity(mCapacity);
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void TrailRenderer::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

void TrailRenderer::Clear() {
  mHead = 0;
  mCount = 0;
}

void TrailRenderer::Push(const Vector3& position, const Vector3& up, double time) {
  if (mPoints.empty()) SetCapacity(mCapacity);
  const int size = static_cast<int>(mPoints.size());
  // With size 4, head 3 and count 4, head wraps to 0, count drops to 3 and the new point reuses
  // slot (0 + 3) % 4 = 3.
  if (mCount == size) {
    mHead = (mHead + 1) % size;
    --mCount;
  }
  mPoints[(mHead + mCount) % size] = Point{position, up, time};
  ++mCount;
}

void TrailRenderer::AddPosition(const Vector3& position) {
  if (!Finite(position)) return;
  Vector3 up = GetTransform().Up();
  if (!Finite(up)) up = Vector3(0.0f, 1.0f, 0.0f);
  Push(position, up, GetTime().GameTime());
}

float TrailRenderer::FadeOf(const Point& p, double now) const {
  // The negated test also catches NaN, and keeps zero out of the division.
  if (!(mFadeTime > 0.0f)) return 0.0f;
  return math::Clamp01(1.0f - static_cast<float>(now - p.time) / mFadeTime);
}

void TrailRenderer::UpdateTrail(double now) {
  mNow = now;
  // Oldest first: the first point that has not faded ends the sweep.
  const double fade = std::isfinite(mFadeTime) ? std::max(0.0f, mFadeTime) : 0.0;
  while (mCount > 0 && now - GetPoint(0).time >= fade) {
    mHead = (mHead + 1) % static_cast<int>(mPoints.size());
    --mCount;
  }
  if (mCount == 0) mHead = 0;
  if (!mEmitting) return;
  const Vector3 here = GetTransform().Position();
  if (!Finite(here)) return;
  const float minDistance = std::isfinite(mMinVertexDistance) ? std::max(0.0f, mMinVertexDistance) : 0.0f;
  if (mCount > 0) {
    const Vector3 d = here - GetPoint(mCount - 1).position;
    // With a minimum of 0 this is never true, so even a resting object adds a point per update.
    if (glm::dot(d, d) < minDistance * minDistance) return;
  }
  Vector3 up = GetTransform().Up();
  if (!Finite(up)) up = Vector3(0.0f, 1.0f, 0.0f);
  Push(here, up, now);
}

}  // namespace engine
