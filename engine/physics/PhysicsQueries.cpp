// Ray casts, settings loading and debug drawing of the physics world.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxRayPath.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsRayNative.h"

namespace engine {

namespace {

/// Rays longer than this are clipped: single-precision Bullet loses accuracy beyond it.
constexpr float cMaxRayLength = 10000.0f;  // m

// Collects hits into the caller's buffer, one per collider. The closest fraction stays at its
// starting value, so Bullet does not cut the ray short after a hit. Entries are stored in the
// order they are reported, not sorted by distance.
struct AllRay : btCollisionWorld::RayResultCallback {
  const RayFilter& filter;
  std::span<RaycastHit> buffer;
  int count = 0;
  AllRay(const RayFilter& f, std::span<RaycastHit> b) : filter(f), buffer(b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    RaycastHit h;
    // Returning the unchanged fraction tells Bullet to carry on as if this part had not been hit.
    if (buffer.empty() || !filter.Fill(r, normalInWorld, h)) return m_closestHitFraction;
    // One hit per collider: a compound or mesh may report several parts.
    for (int i = 0; i < count; ++i) {
      if (buffer[static_cast<size_t>(i)].collider == h.collider) {
        // Parts arrive in no particular order, so a later one may be nearer: with 6 m stored, a
        // part at 4 m replaces it and one at 7 m is dropped.
        if (h.distance < buffer[static_cast<size_t>(i)].distance) buffer[static_cast<size_t>(i)] = h;
        return m_closestHitFraction;
      }
    }
    if (count < static_cast<int>(buffer.size())) {
      buffer[static_cast<size_t>(count++)] = h;
    } else {
      // Full: keep the nearest ones by replacing the farthest.
      size_t far = 0;
      // Index 0 is the first candidate, which is valid because an empty buffer was refused above.
      // With 3 m and 8 m stored in a buffer of two, a hit at 5 m replaces the 8 m entry, while one
      // at 9 m is dropped.
      for (size_t i = 1; i < buffer.size(); ++i)
        if (buffer[i].distance > buffer[far].distance) far = i;
      if (h.distance < buffer[far].distance) buffer[far] = h;
    }
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep the full length: every hit is wanted
  }
};

// Shared by every world in the process. While false, RayTest and RayAgainstObject both leave boxes
// to Bullet like any other shape.
bool gExactBoxRays = true;

/// Exact ray-vs-box: slab test in the box's frame `t` (half extents `h`, margin
/// included, as Bullet's support mapping sees the box). On a hit, `fraction` in
/// [0, 1] along from..to and the world normal of the face entered. An origin
/// inside the box gives no hit: the queries never report a collider that
/// contains the origin.
bool RayBox(const btTransform& t, const btVector3& h, const btVector3& from, const btVector3& to, btScalar& fraction,
            btVector3& normal) {
  const btTransform inv = t.inverse();
  const btVector3 o = inv(from);
  // The direction is rotated but not normalised, so the slab distances below come out directly as
  // fractions of from..to.
  const btVector3 d = inv.getBasis() * (to - from);
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    // A component this small would make the reciprocal explode. Such a ray never crosses this
    // slab's planes, so the slab either excludes it or sets no bound at all.
    if (std::fabs(d[k]) < 1e-12f) {
      if (o[k] < -h[k] || o[k] > h[k]) return false;  // parallel to and outside this slab
      continue;
    }
    const btScalar r = 1.0f / d[k];
    // With h = 1, o = -5 and d = 10, r is 0.1, so the near plane is crossed at 0.4 and the far one
    // at 0.6.
    btScalar t0 = (-h[k] - o[k]) * r, t1 = (h[k] - o[k]) * r;
    // A ray running in the negative direction meets the +h plane first, so the pair is put back in
    // entry, exit order.
    if (t0 > t1) std::swap(t0, t1);
    // The ray is inside the box once it has entered all slabs, so the latest entry counts, and its
    // axis names the face that was hit.
    if (t0 > enter) {
      enter = t0;
      axis = k;
    }
    leave = std::min(leave, t1);
  }
  // enter < 0 with leave >= 0: the origin is inside; leave < 0: the box is behind.
  if (axis < 0 || enter > leave || enter < 0.0f || enter > 1.0f) return false;
  btVector3 n(0, 0, 0);
  // Moving along +axis the ray enters through the -h face, whose outward normal is -1, and the
  // other way round.
  n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  fraction = enter;
  normal = t.getBasis() * n;
  return true;
}

/// Tags results of a compound's child with its index, as Bullet's own compound walk does.
struct ChildRay : btCollisionWorld::RayResultCallback {
  btCollisionWorld::RayResultCallback& user;
  int child;
  // Starts from the outer callback's current fraction and filter settings, so the child test does
  // not report hits beyond the nearest one already known.
  ChildRay(btCollisionWorld::RayResultCallback& u, int i) : user(u), child(i) {
    m_closestHitFraction = u.m_closestHitFraction;
    m_collisionFilterGroup = u.m_collisionFilterGroup;
    m_collisionFilterMask = u.m_collisionFilterMask;
    m_flags = u.m_flags;
  }
  bool needsCollision(btBroadphaseProxy* p) const override { return user.needsCollision(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btCollisionWorld::LocalShapeInfo info{-1, child};
    // A shape test that brings its own shape info keeps it; the child index is filled in just when
    // there is none.
    if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
    const btScalar f = user.addSingleResult(r, normalInWorld);
    // Copies back whatever bound the outer callback now holds: NearestRay lowers it with a hit,
    // AllRay leaves it alone.
    m_closestHitFraction = user.m_closestHitFraction;
    return f;
  }
};

// Reports an exact box hit to the callback as if Bullet had found it. `child` is the compound
// index, or -1 for a box that is the object's whole shape; in that case no shape info is passed
// and RayFilter::Fill resolves the collider with -1.
void RayBoxHit(const btCollisionObject* o, const btBoxShape& box, const btTransform& t, int child, const RaySegment& ray,
               btCollisionWorld::RayResultCallback& cb) {
  btScalar f;
  btVector3 n;
  // A hit level with the current bound is dropped, so of two boxes at the same fraction NearestRay
  // keeps the first one tested.
  if (!RayBox(t, box.getHalfExtentsWithMargin(), ray.from, ray.to, f, n) || f >= cb.m_closestHitFraction) return;
  btCollisionWorld::LocalShapeInfo info{-1, child};
  btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, n, f);
  // RayBox has already rotated the normal to world space, hence true.
  cb.addSingleResult(r, true);
}

/// Broadphase walk that hits boxes exactly and hands every other shape to Bullet.
struct BoxAwareRay : btBroadphaseRayCallback {
  RaySegment ray;
  btCollisionWorld::RayResultCallback& cb;
  BoxAwareRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& c) : ray(f, t), cb(c) {
    const btVector3 d = (t - f).normalized();
    // Zero components get a huge finite value instead of a division by zero. Inverse, signs and
    // m_lambda_max are what the broadphase reads to test bounds along the ray, so all three must
    // be set here.
    for (int k = 0; k < 3; ++k) m_rayDirectionInverse[k] = d[k] == 0.0f ? btScalar(1e30) : 1.0f / d[k];
    m_signs[0] = m_rayDirectionInverse[0] < 0.0f;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0f;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0f;
    // As d has unit length, this is the ray's length in metres. It is not shortened as hits come
    // in; nearer hits prune through the callback's fraction instead.
    m_lambda_max = d.dot(t - f);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // At fraction 0 nothing can be nearer, so no further object is tested.
    if (cb.m_closestHitFraction == 0.0f) return false;
    RayAgainstObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), ray, cb);
    return true;
  }
};

void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
  if (!gExactBoxRays) {
    world.rayTest(from, to, cb);
    return;
  }
  BoxAwareRay walk(from, to, cb);
  // The two zero vectors give the ray no thickness in the broadphase.
  world.getBroadphase()->rayTest(from, to, walk, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

}  // namespace

// Turns a Bullet result into a RaycastHit. `hit` is written after the last rejection, so a false
// return leaves it untouched.
bool RayFilter::Fill(btCollisionWorld::LocalRayResult& r, bool normalInWorld, RaycastHit& hit) const {
  // For a compound, the triangle index field carries the child index, which ResolveCollider maps
  // to the collider; -1 means none was reported.
  const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = ResolveCollider(r.m_collisionObject, child);
  if (!c || !Accept(*c)) return false;
  // The fraction runs over from..to, which is `length` metres long: 0.25 of a 40 m ray is 10 m.
  const float dist = r.m_hitFraction * length;
  if (dist < cRayInsideDistance) return false;
  // A local normal is turned by the object's rotation; one already in world space must not be
  // turned twice.
  btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  // Normals pointing along the ray are flipped, so that callers get one facing the origin
  // whichever side was struck.
  if (n.dot(to - from) > 0) n = -n;
  hit.collider = c;
  hit.rigidBody = c->AttachedRigidBody();
  hit.transform = hit.rigidBody ? &hit.rigidBody->GetTransform() : &c->GetTransform();
  hit.point = FromBt(from.lerp(to, r.m_hitFraction));
  hit.normal = math::Normalized(FromBt(n));
  hit.distance = dist;
  return true;
}

void RayAgainstObject(const btCollisionObject* o, const RaySegment& ray, btCollisionWorld::RayResultCallback& cb) {
  // The filter is asked here because this function is also called without a broadphase walk that
  // would have asked it.
  if (!cb.needsCollision(const_cast<btCollisionObject*>(o)->getBroadphaseHandle())) return;
  const btCollisionShape* s = o->getCollisionShape();
  const btTransform& wt = o->getWorldTransform();
  if (!gExactBoxRays) {
    btCollisionWorld::rayTestSingle(ray.fromT, ray.toT, const_cast<btCollisionObject*>(o), s, wt, cb);
  } else if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    RayBoxHit(o, *static_cast<const btBoxShape*>(s), wt, -1, ray, cb);
  } else if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
      const btCollisionShape* cs = c->getChildShape(i);
      // A child's pose is relative to the compound, so it is chained onto the object's world pose
      // before the child is tested.
      const btTransform ct = wt * c->getChildTransform(i);
      if (cs->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        RayBoxHit(o, *static_cast<const btBoxShape*>(cs), ct, i, ray, cb);
      } else {
        // The wrapper presents the single child at its own world pose while still naming the
        // owning object, which the filter and ResolveCollider need.
        const btCollisionObjectWrapper w(nullptr, cs, o, ct, -1, i);
        ChildRay tag(cb, i);
        btCollisionWorld::rayTestSingleInternal(ray.fromT, ray.toT, &w, tag);
      }
    }
  } else {
    btCollisionWorld::rayTestSingle(ray.fromT, ray.toT, const_cast<btCollisionObject*>(o), s, wt, cb);
  }
}

// Fills from, to and length of the filter and leaves mask, triggers and exclude alone. On false
// the filter is unchanged and the query must not run.
bool MakeRay(const Vector3& origin, const Vector3& direction, float maxDistance, RayFilter& f) {
  const Vector3 dir = math::Normalized(direction);
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) || dir == Vector3(0.0f) ||
      !std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z) || std::isnan(maxDistance) ||
      !(maxDistance > 0.0f)) {
    return false;
  }
  // An infinite distance is accepted and ends up as 10000 m; 50 m stays 50 m.
  f.length = std::min(maxDistance, cMaxRayLength);
  f.from = ToBt(origin);
  f.to = ToBt(origin + dir * f.length);
  return true;
}

void SetExactBoxRays(bool on) { gExactBoxRays = on; }
bool ExactBoxRays() { return gExactBoxRays; }

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& out, float maxDistance,
                           LayerMask mask, TriggerQuery triggers, const RigidBody* exclude) {
  // The ray fields start empty and are filled by MakeRay.
  RayFilter f{mask, triggers, exclude, {}, {}, 0.0f};
  if (!MakeRay(origin, direction, maxDistance, f)) return false;
  // Brings Transform edits made since the last sync into Bullet. Step syncs just before it calls
  // the listeners, so queries made from those skip it.
  if (!mInPreStep) SyncTransforms();
  NearestRay cb(f);
  RayTest(mNative->world, f.from, f.to, cb);
  // On a miss `out` keeps its previous contents.
  if (!cb.best.collider) return false;
  out = cb.best;
  return true;
}

// Returns how many entries of `buffer` were filled; entries beyond that count are left as they
// were. When there are more colliders than room, the nearest ones are kept.
int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> buffer,
                                  float maxDistance, LayerMask mask, TriggerQuery triggers, const RigidBody* exclude) {
  RayFilter f{mask, triggers, exclude, {}, {}, 0.0f};
  if (buffer.empty() || !MakeRay(origin, direction, maxDistance, f)) return 0;
  if (!mInPreStep) SyncTransforms();
  AllRay cb(f, buffer);
  RayTest(mNative->world, f.from, f.to, cb);
  return cb.count;
}

namespace {
// The sweep counterpart of NearestRay. It applies no minimum distance, so the inside-the-collider
// rule of RayFilter::Fill does not hold here.
struct NearestSweep : btCollisionWorld::ConvexResultCallback {
  const RayFilter& filter;
  RaycastHit best;
  explicit NearestSweep(const RayFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // An equal fraction passes, so of two hits at the same distance the one reported later wins.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ResolveCollider(r.m_hitCollisionObject, child);
    if (!c || !filter.Accept(*c)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(filter.to - filter.from) > 0) n = -n;
    best.collider = c;
    best.rigidBody = c->AttachedRigidBody();
    best.transform = best.rigidBody ? &best.rigidBody->GetTransform() : &c->GetTransform();
    best.point = FromBt(r.m_hitPointLocal);  // world space for convex sweeps
    best.normal = math::Normalized(FromBt(n));
    // This is how far the sphere's centre travels before touching, not the distance from the
    // origin to the contact point.
    best.distance = r.m_hitFraction * filter.length;
    // Lowering the bound lets Bullet discard anything farther along the sweep.
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};
}  // namespace

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& out,
                              float maxDistance, LayerMask mask, TriggerQuery triggers, const RigidBody* exclude) {
  RayFilter f{mask, triggers, exclude, {}, {}, 0.0f};
  if (!std::isfinite(radius) || !(radius > 0.0f) || !MakeRay(origin, direction, maxDistance, f)) return false;
  if (!mInPreStep) SyncTransforms();
  btSphereShape sphere(radius);
  NearestSweep cb(f);
  // Start and end share the identity rotation: a sphere looks the same in any orientation, so just
  // its centre moves.
  const btQuaternion q = btQuaternion::getIdentity();
  mNative->world.convexSweepTest(&sphere, btTransform(q, f.from), btTransform(q, f.to), cb);
  if (!cb.best.collider) return false;
  out = cb.best;
  return true;
}

// --- Settings ----------------------------------------------------------------------

bool PhysicsWorld::LoadSettings(const Json& s, std::string_view file) {
  // Entries are applied as they are read and an invalid one does not stop the rest, so false can
  // still mean that part of the settings took effect.
  bool ok = true;
  if (!s.is_object()) {
    Log::Error("{0}: physics settings must be a JSON object", file);
    return false;
  }
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it.key() == "gravity") {
      const Json& g = it.value();
      if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number() &&
          std::isfinite(g[0].get<double>()) && std::isfinite(g[1].get<double>()) && std::isfinite(g[2].get<double>())) {
        SetGravity(Vector3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>()));
      } else {
        Log::Error("{0}: gravity: expected [x, y, z] numbers; keeping (0, -9.81, 0)", file);
        ok = false;
      }
    } else if (it.key() == "ignoreLayerCollisions") {
      const Json& list = it.value();
      if (!list.is_array()) {
        Log::Error("{0}: ignoreLayerCollisions: expected an array of [a, b] layer pairs", file);
        ok = false;
        continue;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const Json& p = list[i];
        // The type and size tests come first, so the numbers are read from a valid pair alone.
        if (p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer() &&
            p[0].get<int>() >= 0 && p[0].get<int>() < cLayerCount && p[1].get<int>() >= 0 && p[1].get<int>() < cLayerCount) {
          // The pair is switched off in both directions, so [3, 7] and [7, 3] mean the same. Pairs
          // not listed keep their current state.
          SetLayerCollision(p[0].get<int>(), p[1].get<int>(), false);
        } else {
          Log::Error("{0}: ignoreLayerCollisions[{1}]: expected [a, b] with layers 0-31; entry skipped", file, i);
          ok = false;
        }
      }
    } else {
      Log::Error("{0}: {1}: unknown physics setting", file, it.key());
      ok = false;
    }
  }
  return ok;
}

// A file that cannot be opened or parsed changes nothing. After that, LoadSettings decides, and
// its false may follow a partial load.
bool PhysicsWorld::LoadSettingsFile(std::string_view path) {
  std::ifstream in{std::string(path)};
  if (!in) {
    Log::Error("{0}: cannot open physics settings; using defaults", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  Json j;
  if (const JsonParseResult r = ParseJson(text.str(), path, j); !r.ok) {
    Log::Error("{0}; using defaults", r.error);
    return false;
  }
  return LoadSettings(j, path);
}

// --- Debug draw --------------------------------------------------------------------

void PhysicsDebugSink::WireSphere(const Vector3& c, float r, const Color& color) {
  constexpr int cSegments = 24;
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 prev{0.0f};
    // Runs one past the segment count: pass 0 just sets the start point, and pass 24 returns to a
    // full turn and closes the circle. Each step is 15 degrees.
    for (int i = 0; i <= cSegments; ++i) {
      const float a = 2.0f * math::cPi * static_cast<float>(i) / cSegments;
      const float s = std::sin(a) * r, k = std::cos(a) * r;
      // Axis 0 gives the circle in the yz plane, 1 in xz and 2 in xy.
      const Vector3 p = axis == 0 ? Vector3(0, s, k) : axis == 1 ? Vector3(s, 0, k) : Vector3(s, k, 0);
      if (i > 0) Line(c + prev, c + p, color);
      prev = p;
    }
  }
}

namespace {
// Translates Bullet's drawing calls for the length of one DrawDebug call. It holds a reference to
// the sink, which must outlive it.
class DebugAdapter final : public btIDebugDraw {
 public:
  DebugAdapter(PhysicsDebugSink& sink, int mode) : mSink(sink), mMode(mode) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& c) override {
    mSink.Line(FromBt(from), FromBt(to), Color{c.x(), c.y(), c.z(), 1.0f});
  }
  // Just the position is taken from the transform, so the circles stay aligned to the world axes
  // and do not show a body's spin.
  void drawSphere(btScalar radius, const btTransform& t, const btVector3& c) override {
    mSink.WireSphere(FromBt(t.getOrigin()), radius, Color{c.x(), c.y(), c.z(), 1.0f});
  }
  // Drawn as a 0.2 m line along the normal; penetration depth and contact age are ignored.
  void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int, const btVector3& c) override {
    drawLine(p, p + n * 0.2f, c);
  }
  void reportErrorWarning(const char* text) override { Log::Error("Physics debug draw: {0}", text); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mMode = mode; }
  int getDebugMode() const override { return mMode; }

 private:
  PhysicsDebugSink& mSink;
  int mMode;
};
}  // namespace

void PhysicsWorld::DrawDebug(uint32_t bits) {
  if (!mDebugSink) return;
  int mode = 0;
  if (bits & DebugDrawShapes) mode |= btIDebugDraw::DBG_DrawWireframe;
  if (bits & DebugDrawContacts) mode |= btIDebugDraw::DBG_DrawContactPoints;
  if (bits & DebugDrawAabbs) mode |= btIDebugDraw::DBG_DrawAabb;
  if (bits & DebugDrawJoints) mode |= btIDebugDraw::DBG_DrawConstraints | btIDebugDraw::DBG_DrawConstraintLimits;
  DebugAdapter adapter(*mDebugSink, mode);
  mNative->world.setDebugDrawer(&adapter);
  mNative->world.debugDrawWorld();
  // The adapter lives on this stack frame, so the pointer must be cleared before returning.
  mNative->world.setDebugDrawer(nullptr);
}

}  // namespace engine
