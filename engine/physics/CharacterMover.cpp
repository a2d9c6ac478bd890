/*
 * Moves a capsule through the physics world by convex sweeps instead of forces. SimpleMove turns a
 * velocity and the stored fall speed into a displacement; Move lifts the capsule by the step
 * height, slides it horizontally and drops it back down; Place writes the result to the transform
 * and the native object. Each stage asks Sweep how far it may go. The grounded flag and fall speed
 * carry over between calls, so a fall builds up over successive SimpleMove calls.
 */
#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

namespace {
/// Gap kept between the capsule and what it touches (m).
constexpr float cSkin = 0.01f;
// Once these sweeps are used up, the rest of the horizontal move is dropped.
constexpr int cSlideIterations = 4;

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  const PhysicsWorld& world;
  int layer;  ///< The mover's own layer; the matrix decides per collider what it slides along.
  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me, const PhysicsWorld& w, int l)
      : ClosestConvexResultCallback(from, to), self(me), world(w), layer(l) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    const NativeSide s = ClassifyNative(o);
    return !s.trigger && !s.mover;
  }
  // Layers are tested per hit, not in needsCollision, because one native object can be a compound
  // whose children have different owners. Returning the current closest fraction leaves the result
  // untouched, so the sweep goes on past an ignored collider.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const Collider* c = ResolveCollider(r.m_hitCollisionObject, child);
    if (c && !world.LayerCollides(layer, c->Owner().Layer())) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};
bool BadFloat(const CharacterMover& m, const char* what, float v) {
  if (std::isfinite(v) && v >= 0.0f) return false;
  Log::Error("CharacterMover on '{0}': {1} must be finite and >= 0 (got {2})", m.Owner().Name(), what, v);
  return true;
}
}  // namespace

void CharacterMover::SetRadius(float r) {
  if (BadFloat(*this, "radius", r)) return;
  mRadius = r;
  Rebuild();
}
void CharacterMover::SetHeight(float h) {
  if (BadFloat(*this, "height", h)) return;
  mHeight = h;
  Rebuild();
}
// No rebuild: Move reads the step offset on each call and the shape does not depend on it.
void CharacterMover::SetStepOffset(float m) {
  if (BadFloat(*this, "step offset", m)) return;
  mStepOffset = m;
}
void CharacterMover::SetSlopeLimit(float d) {
  if (BadFloat(*this, "slope limit", d)) return;
  // Above 90 degrees the cosine would turn negative and overhanging surfaces would pass as ground.
  mSlopeLimit = std::min(d, 90.0f);
}

// Bullet wants the cylinder length without caps: height 2 and radius 0.5 give 1. The object's
// scale is ignored, and a height below two radii gives a sphere.
void CharacterMover::BuildShape(detail::ColliderNative& n, const Vector3&) const {
  const float r = std::max(0.01f, mRadius);
  n.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, mHeight - 2.0f * r));
}
float CharacterMover::Volume(const Vector3&) const { return 0.0f; }

// The probe is thinner than the real capsule by the skin, so a surface already touched does not
// block a move along it. The skin is also taken off the travel: a 0.3 m sweep hit at 0.5 returns
// about 0.467. Exactly 1 means no hit or a negligible delta, and the normal is then zero.
float CharacterMover::Sweep(const Vector3& from, const Vector3& delta, Vector3& normal) const {
  normal = Vector3(0.0f);
  if (!mNative || !mWorld || math::SqrMagnitude(delta) < 1e-12f) return 1.0f;
  const float r = std::max(0.01f, mRadius - cSkin);
  btCapsuleShape probe(r, std::max(0.0f, mHeight - 2.0f * mRadius));
  const Quaternion rot = GetTransform().Rotation();
  const btTransform a = ToBt(from, rot), b = ToBt(from + delta, rot);
  SweepCallback cb(a.getOrigin(), b.getOrigin(), mNative->object.get(), *mWorld, Owner().Layer());
  mWorld->mNative->world.convexSweepTest(&probe, a, b, cb, 0.0f);
  if (!cb.hasHit()) return 1.0f;
  normal = math::Normalized(FromBt(cb.m_hitNormalWorld));
  const float len = math::Magnitude(delta);
  return std::max(0.0f, cb.m_closestHitFraction - cSkin / len);
}

void CharacterMover::Place(const Vector3& objectPos) {
  GetTransform().SetPosition(objectPos);
  if (mWorld && mNative && mNative->object) {
    mWorld->UpdateColliderPose(*this);
    // Stores the version sum after the transform write, so it matches the pose just given to the
    // native object.
    mChainVersion = ChainVersion(GetTransform(), nullptr);
  }
}

bool CharacterMover::SimpleMove(const Vector3& velocity) {
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
    Log::Error("CharacterMover on '{0}': SimpleMove rejects a non-finite velocity", Owner().Name());
    return mGrounded;
  }
  const float dt = GetTime().Delta();
  const float g = mWorld ? -mWorld->Gravity().y : 9.81f;
  mFallSpeed = mGrounded ? 0.0f : mFallSpeed + g * dt;
  const Vector3 horizontal(velocity.x, 0.0f, velocity.z);
  // On the ground one frame of gravity still presses down, about 0.004 m at 0.02 s. Without it a
  // standing character would have a zero step-down sweep, which finds nothing and clears the
  // grounded flag.
  return Move(horizontal * dt + Vector3(0.0f, -(mFallSpeed + (mGrounded ? g * dt : 0.0f)) * dt, 0.0f));
}

bool CharacterMover::Move(const Vector3& displacement) {
  if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
    Log::Error("CharacterMover on '{0}': Move rejects a non-finite displacement", Owner().Name());
    return mGrounded;
  }
  if (!mNative || !mWorld) return mGrounded;
  mWorld->SyncTransforms();
  const Transform& t = GetTransform();
  const Vector3 start = t.Position();
  const Vector3 offset = t.Rotation() * mCenter;
  Vector3 pos = start + offset;  // capsule centre
  const float cosLimit = std::cos(mSlopeLimit * math::cDeg2Rad);
  Vector3 n;

  // 1. Step up, so the horizontal move can pass over low steps.
  const Vector3 horizontal(displacement.x, 0.0f, displacement.z);
  const bool moving = math::SqrMagnitude(horizontal) > 1e-12f;
  float up = 0.0f;
  if (moving && mStepOffset > 0.0f) {
    const float f = Sweep(pos, Vector3(0.0f, mStepOffset, 0.0f), n);
    up = mStepOffset * f;
    pos.y += up;
  }
  // 2. Horizontal move, sliding along what it meets.
  Vector3 remaining = horizontal;
  for (int i = 0; i < cSlideIterations && math::SqrMagnitude(remaining) > 1e-12f; ++i) {
    const float f = Sweep(pos, remaining, n);
    pos += remaining * f;
    if (f >= 1.0f) break;
    Vector3 rest = remaining * (1.0f - f);
    // Walls and steep slopes block horizontally; walkable slopes are climbed by
    // the step-down pass below, so slide only within the horizontal plane.
    Vector3 wall = Vector3(n.x, 0.0f, n.z);
    // The lift equals the distance still to go, capped at the step offset, so 0.1 m left raises
    // the capsule by 0.1 m before the next sweep.
    if (n.y >= cosLimit) {
      remaining = rest;
      pos.y += std::min(mStepOffset, math::Magnitude(rest));  // climb the walkable slope
      continue;
    }
    wall = math::Normalized(wall);
    // Removes the part that points into the wall: a rest of (0.3, 0, 0.4) against normal (-1, 0,
    // 0) leaves (0, 0, 0.4).
    remaining = rest - wall * math::Dot(rest, wall);
  }
  // 3. Step down by what was stepped up plus the vertical part of the move.
  const float down = up + std::max(0.0f, -displacement.y) + (moving ? mStepOffset : 0.0f);
  const float f = Sweep(pos, Vector3(0.0f, -down, 0.0f), n);
  bool grounded = false;
  if (f < 1.0f && n.y >= cosLimit) {
    pos.y -= down * f;
    grounded = true;
  } else if (f < 1.0f) {
    // Too steep to stand on: the capsule comes down to the contact but stays airborne, so the fall
    // speed keeps growing.
    pos.y -= down * f;
  } else {
    // Nothing below within reach: keep only the requested fall, not the probe distance.
    pos.y -= up + std::max(0.0f, -displacement.y);
  }
  if (displacement.y > 0.0f) pos.y += displacement.y * Sweep(pos, Vector3(0.0f, displacement.y, 0.0f), n);
  mGrounded = grounded;
  if (grounded) mFallSpeed = 0.0f;
  const Vector3 end = pos - offset;
  const float dt = GetTime().Delta();
  // Measured from the distance really covered, so a blocked move reports less than was asked for.
  mVelocity = dt > 0.0f ? (end - start) / dt : Vector3(0.0f);
  Place(end);
  return mGrounded;
}

}  // namespace engine
