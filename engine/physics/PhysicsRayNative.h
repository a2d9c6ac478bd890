#pragma once
/*
 * Internal to engine/physics: the ray filter, the nearest-hit callback and the
 * per-object ray test behind PhysicsWorld's ray queries, shared by the general
 * query (a broadphase walk per ray) and the wheels' ray batch (WheelRays),
 * so both report the same hits from the same code.
 */
#include <limits>

#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

/// A hit closer than this to the origin means the origin is inside the collider.
inline constexpr float cRayInsideDistance = 1e-4f;  // m

struct RayFilter {
  LayerMask mask;
  TriggerQuery triggers;
  const RigidBody* exclude;
  btVector3 from, to;
  float length;

  bool AcceptObject(const btCollisionObject* o) const {
    const NativeSide s = ClassifyNative(o);
    if (exclude && s.body == exclude) return false;
    if (s.collider) return Accept(*s.collider);
    return s.body != nullptr;
  }
  bool Accept(const Collider& c) const {
    if (exclude && c.AttachedRigidBody() == exclude) return false;
    if (c.IsTrigger() && triggers == TriggerQuery::Ignore) return false;
    return mask.Contains(c.Owner().Layer());
  }
  /// Fills `hit`; false when the result is filtered out.
  bool Fill(btCollisionWorld::LocalRayResult& r, bool normalInWorld, RaycastHit& hit) const;
};

/// Ray from `origin` along `direction` (normalised here) for `maxDistance`, clipped
/// to the longest ray single precision handles; false for non-finite or empty input.
bool MakeRay(const Vector3& origin, const Vector3& direction, float maxDistance, RayFilter& f);

/// The nearest hit that passes the filter.
struct NearestRay : btCollisionWorld::RayResultCallback {
  const RayFilter& filter;
  RaycastHit best;
  explicit NearestRay(const RayFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    RaycastHit h;
    if (r.m_hitFraction > m_closestHitFraction || !filter.Fill(r, normalInWorld, h)) return m_closestHitFraction;
    best = h;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

/// One ray segment in the forms the per-object tests take.
struct RaySegment {
  btVector3 from, to;
  btTransform fromT, toT;
  RaySegment(const btVector3& f, const btVector3& t)
      : from(f), to(t), fromT(btMatrix3x3::getIdentity(), f), toT(btMatrix3x3::getIdentity(), t) {}
};

/// Tests the ray against one collision object the broadphase handed over: boxes
/// (alone or as a compound's children) exactly, every other shape through
/// Bullet's own single-object test. Skips objects the callback does not want.
void RayAgainstObject(const btCollisionObject* o, const RaySegment& ray, btCollisionWorld::RayResultCallback& cb);

}  // namespace engine
