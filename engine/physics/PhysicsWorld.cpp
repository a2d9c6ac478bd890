/*
 * Keeps a Bullet world and the scene's bodies, colliders and joints in agreement. Colliders
 * register here and either become children of the nearest body above them or get an object of
 * their own. A step carries Transform edits into Bullet, applies drag and kinematic targets, calls
 * the listeners, simulates, writes poses back and then reports contacts and joint breaks. Chain
 * versions reveal which Transforms were edited, so code that writes a Transform must store the new
 * version or its own write is taken for an edit. Bullet places a body at its centre of mass, so
 * poses are shifted by mAppliedCom in both directions.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldNative.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool FiniteRotation(const Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// Triangle meshes carry internal-edge data; contacts against them are bent to
/// the face normal so bodies slide over shared edges without bumps.
bool AdjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                         const btCollisionObjectWrapper* w1, int partId1, int index1) {
  if (w1->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    // The mesh side has to be passed first, together with its own part and triangle index, so the
    // two branches swap the arguments.
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  } else if (w0->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
  }
  return true;
}

float Combine(const btCollisionObject* a, const btCollisionObject* b, bool friction) {
  // Both modes are packed in user index 2: friction in bits 0-3, bounce in bits 4-7. Minimum
  // friction with Maximum bounce is stored as 1 | (3 << 4) = 49, and shifting by 4 gives back 3.
  const int shift = friction ? 0 : 4;
  const auto ma = static_cast<CombineMode>((a->getUserIndex2() >> shift) & 15);
  const auto mb = static_cast<CombineMode>((b->getUserIndex2() >> shift) & 15);
  const float va = friction ? a->getFriction() : a->getRestitution();
  const float vb = friction ? b->getFriction() : b->getRestitution();
  return CombineCoefficient(va, ma, vb, mb);
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) { return Combine(a, b, true); }
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) { return Combine(a, b, false); }

// Number of ancestors, 0 for a root. Bodies are sorted by it so that parents are handled before
// their children.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
  return d;
}

}  // namespace

float CombineCoefficient(float a, CombineMode ma, float b, CombineMode mb) {
  // The numeric order of CombineMode is the priority, so reordering the enumerators changes
  // results. Average with 0.6 against Multiply with 0.5 uses Multiply and gives 0.3; two Average
  // materials give 0.55.
  const CombineMode m = static_cast<int>(ma) > static_cast<int>(mb) ? ma : mb;
  switch (m) {
    case CombineMode::Minimum: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Maximum: return std::max(a, b);
    case CombineMode::Average: break;
  }
  return 0.5f * (a + b);
}

// Fingerprint of the Transforms from `from` up to, but not including, `stop`; null goes up to the
// root. It differs after an edit to any one link, and the +1 makes even a link with version 0
// count, so a longer chain shows too. Compare it for equality alone: it is not an ordered number.
uint64_t ChainVersion(const Transform& from, const Transform* stop) {
  uint64_t sum = 0;
  for (const Transform* t = &from; t && t != stop; t = t->Parent()) sum += t->Version() * 2654435761u + 1;
  return sum;
}

// Recovers our side of a Bullet object from its user index and pointer. A body reports the union
// of its solid colliders' layers: colliders on layers 3 and 5 give bits 8 + 32 = 40. A collider
// object reports its own layer plus the body it rides on, and `dynamic` is set for body objects
// alone.
NativeSide ClassifyNative(const btCollisionObject* o) {
  NativeSide s;
  const auto kind = static_cast<NativeKind>(o->getUserIndex());
  if (kind == NativeKind::Body) {
    auto* b = static_cast<RigidBody*>(o->getUserPointer());
    s.body = b;
    s.dynamic = !b->IsKinematic();
    for (const Collider* c : b->Colliders())
      if (!c->IsTrigger() && !c->IsMover()) s.layers |= 1u << c->Owner().Layer();
  } else if (kind == NativeKind::Collider) {
    auto* c = static_cast<Collider*>(o->getUserPointer());
    s.collider = c;
    s.body = c->AttachedRigidBody();
    s.trigger = c->IsTrigger();
    s.mover = c->IsMover();
    s.layers = 1u << c->Owner().Layer();
  }
  return s;
}

// Relies on entry i of a body's mColliders being compound child i, which AttachToBody and
// DetachFromBody maintain. Null comes back for objects of neither kind and for bodies without
// colliders.
Collider* ResolveCollider(const btCollisionObject* o, int childIndex) {
  const auto kind = static_cast<NativeKind>(o->getUserIndex());
  if (kind == NativeKind::Collider) return static_cast<Collider*>(o->getUserPointer());
  if (kind != NativeKind::Body) return nullptr;
  auto* b = static_cast<RigidBody*>(o->getUserPointer());
  const auto& list = b->Colliders();
  if (childIndex >= 0 && childIndex < static_cast<int>(list.size())) return list[static_cast<size_t>(childIndex)];
  // A single-collider compound may report no child index.
  return list.empty() ? nullptr : list.front();
}

bool AtRest(const btCollisionObject* o) {
  if (!o->isActive()) return true;  // a sleeping body (kinematic bodies never deactivate)
  // An object that is still active and is not a collider is a body that is awake.
  if (static_cast<NativeKind>(o->getUserIndex()) != NativeKind::Collider) return false;
  const auto* c = static_cast<const Collider*>(o->getUserPointer());
  if (c->IsMover()) return false;
  const RigidBody* b = c->AttachedRigidBody();
  // Triggers are kept awake in Bullet, so their own activation state says little. A collider
  // without a body is static and rests; one riding on a body rests when the body sleeps.
  return !b || b->IsSleeping();
}

// Being asleep now is not enough: a body that was awake when the step began and dozed off during
// it did not rest through it. Meaningful after the simulation, since mPreStepAsleep is taken just
// before.
bool PhysicsWorld::RestedThroughStep(const Collider& c) {
  if (c.IsMover()) return false;
  const RigidBody* b = c.AttachedRigidBody();
  return !b || (b->mPreStepAsleep && b->IsSleeping());
}

bool PhysicsWorld::RestedThroughStep(const btCollisionObject* o) {
  switch (static_cast<NativeKind>(o->getUserIndex())) {
    case NativeKind::Body: {
      const auto* b = static_cast<const RigidBody*>(o->getUserPointer());
      return b->mPreStepAsleep && b->IsSleeping();
    }
    case NativeKind::Collider: return RestedThroughStep(*static_cast<const Collider*>(o->getUserPointer()));
    default: return false;
  }
}

bool PhysicsWorld::Native::Dispatcher::needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) {
  // Leaves out the narrow phase for pairs in which nothing can have moved, such as a sleeping body
  // on static ground. The pair itself is not removed here.
  if (AtRest(o0) && AtRest(o1)) return false;
  return btCollisionDispatcher::needsCollision(o0, o1);
}

void PhysicsWorld::Native::DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    // Sleeping bodies are passed over, so they take no damping and their predicted pose is left as
    // it is.
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    // Bullet's own order: damping, then the predicted pose.
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// Decides whether two objects may form a broadphase pair at all. Order matters: same body first,
// then layers or a joint's permission, then the rules for triggers, movers and solids.
bool PhysicsWorld::Native::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const NativeSide a = ClassifyNative(o0), b = ClassifyNative(o1);
  // Parts of one body never pair, and that includes a trigger riding on it.
  if (a.body && a.body == b.body) return false;
  // A compound pairs when any of its colliders may touch the other side; the
  // child filter below then decides collider by collider.
  const bool solid = !a.trigger && !b.trigger && !a.mover && !b.mover;
  // A joint's permission can override the layer matrix, but just between solids; a trigger or
  // mover always needs a colliding layer pair.
  if (!world->AnyLayerCollides(a.layers, b.layers) && !(solid && world->JointAllowsCollision(a.body, b.body)))
    return false;
  // A trigger overlap needs a body or a mover on at least one side. A static trigger against
  // static scenery gives no pair.
  if (a.trigger || b.trigger) return a.body || b.body || a.mover || b.mover;
  if (a.mover || b.mover) return false;
  // Two solids pair when at least one is dynamic, so kinematic against static or against kinematic
  // yields nothing.
  return a.dynamic || b.dynamic;
}

/// Bullet asks this for every child of a compound before colliding it, each
/// step the child's bounds overlap the other side. Every shape carries its
/// collider in the user pointer, so the layer matrix applies per collider.
bool PhysicsWorld::Native::ChildShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  const auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
  const auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
  // A shape that carries no collider has no layer to judge by and is let through.
  if (!c0 || !c1) return true;
  return PhysicsWorld::CollidersMayCollide(*c0, *c1);
}

// The per-collider form of the filter's layer and joint rule. A collider that has no world yet is
// allowed, since there is no matrix to ask.
bool PhysicsWorld::CollidersMayCollide(const Collider& a, const Collider& b) {
  const PhysicsWorld* w = a.mWorld;
  if (!w || w->LayerCollides(a.Owner().Layer(), b.Owner().Layer())) return true;
  const bool solid = !a.IsTrigger() && !b.IsTrigger() && !a.IsMover() && !b.IsMover();
  return solid && w->JointAllowsCollision(a.AttachedRigidBody(), b.AttachedRigidBody());
}

bool PhysicsWorld::AnyLayerCollides(uint32_t layersA, uint32_t layersB) const {
  // Visits the set bits of layersA, clearing the lowest one each pass: 0b1010 looks at rows 1 and
  // 3. An empty set collides with nothing. One direction is enough because the matrix is kept
  // symmetric.
  for (uint32_t bits = layersA; bits; bits &= bits - 1)
    if (mLayerMatrix[std::countr_zero(bits)] & layersB) return true;
  return false;
}

// True when a built joint that enables collision links the two, whichever of them owns it. Without
// two bodies there is no joint between them, so null gives false.
bool PhysicsWorld::JointAllowsCollision(const RigidBody* a, const RigidBody* b) const {
  if (!a || !b) return false;
  for (const Joint* j : mJoints) {
    if (!j->mEnableCollision || !j->IsBuilt()) continue;
    const RigidBody* other = j->ConnectedBody();
    if ((j->mBody == a && other == b) || (j->mBody == b && other == a)) return true;
  }
  return false;
}

void PhysicsWorld::RefreshPair(RigidBody* a, RigidBody* b) {
  if (!a || !b || !a->mNative || !b->mNative) return;
  btBroadphaseProxy* pa = a->mNative->body->getBroadphaseHandle();
  btBroadphaseProxy* pb = b->mNative->body->getBroadphaseHandle();
  if (!pa || !pb) return;
  // Dropping the pair frees its manifold, so no stale contact outlives a joint
  // that turned collision off; re-adding it runs the filter with the new rule.
  btOverlappingPairCache* cache = mNative->broadphase.getOverlappingPairCache();
  cache->removeOverlappingPair(pa, pb, &mNative->dispatcher);
  // If the bounds do not overlap now, nothing is added back; the broadphase creates the pair when
  // they come to overlap.
  if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) cache->addOverlappingPair(pa, pb);
  // Two sleeping bodies would be skipped by the dispatcher, so both are woken for the new rule to
  // show.
  a->mNative->body->activate(true);
  b->mNative->body->activate(true);
}

// --- World ----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : mRuntime(runtime), mNative(std::make_unique<Native>()), mImpl(std::make_unique<Impl>()) {
  // All bits set: every layer collides with every other until SetLayerCollision clears a pair.
  for (uint32_t& row : mLayerMatrix) row = ~0u;
  // The filter reads the layer matrix and joints through this pointer, so it is set before any
  // object can be added.
  mNative->filter.world = this;
  mNative->world.getPairCache()->setOverlapFilterCallback(&mNative->filter);
  mNative->world.setGravity(ToBt(mGravity));
  // These Bullet hooks are global, not per world. Each world installs the same functions, and they
  // find the world they need through the colliders, so several worlds can coexist.
  gContactAddedCallback = &AdjustInternalEdges;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCompoundChildShapePairCallback = &Native::ChildShapesMayCollide;
  gCompoundCompoundChildShapePairCallback = &Native::ChildShapesMayCollide;
  // Bullet's sleep timer is process-wide; every world of ours uses the same delay.
  gDeactivationTime = RigidBody::cSleepDelay;
  // Bounds are refreshed for awake objects only: whatever moves or reshapes a
  // sleeping body wakes it (or refits its bounds itself, see RigidBody::Sleep).
  mNative->world.setForceUpdateAllAabbs(false);
  // Room set aside up front so that steps of ordinary size do not have to grow these lists.
  mImpl->raw.reserve(1024);
  mImpl->cur.reserve(256);
  mImpl->prev.reserve(256);
  mImpl->next.reserve(256);
  mImpl->points.reserve(1024);
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave first; drop whatever is left without touching them.
  auto& w = mNative->world;
  // Constraints go before the bodies they refer to. Both loops run backwards because removal
  // shrinks the list being walked.
  for (int i = w.getNumConstraints() - 1; i >= 0; --i) w.removeConstraint(w.getConstraint(i));
  for (int i = w.getNumCollisionObjects() - 1; i >= 0; --i) w.removeCollisionObject(w.getCollisionObjectArray()[i]);
}

// Returns the runtime's physics world and creates it on first use, handing ownership to the
// runtime.
PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
  if (PhysicsWorld* w = runtime.FindSystem<PhysicsWorld>()) return *w;
  return static_cast<PhysicsWorld&>(runtime.AdoptSystem(std::make_unique<PhysicsWorld>(runtime)));
}

// Folds the exact bits of pose and velocity of each body into one number, lowest byte first.
// Bodies are taken in mBodies order, so two runs match when both the order and every bit agree; a
// difference in the last digit changes the hash.
uint64_t PhysicsWorld::StateHash() const {
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v == 0.0f ? 0.0f : v);  // -0 and +0 alike
    for (int i = 0; i < 4; ++i) {
      hash ^= (bits >> (8 * i)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  for (const RigidBody* b : mBodies) {
    const Vector3 p = b->Position(), v = b->Velocity(), w = b->AngularVelocity();
    const Quaternion q = b->Rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) mix(f);
  }
  return hash;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!Finite(g)) {
    Log::Error("Physics: gravity rejects a non-finite value");
    return;
  }
  mGravity = g;
  mNative->world.setGravity(ToBt(g));
  // Bullet holds gravity per body, so the bodies are refreshed after the world's value changes.
  for (RigidBody* b : mBodies) b->ApplyFlags();
}

// Writes both halves of the matrix: for (3, 7), bit 7 of row 3 and bit 3 of row 7. The lookups
// read one half and depend on this symmetry.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= cLayerCount || b < 0 || b >= cLayerCount) {
    Log::Error("Physics: layer pair ({0}, {1}) is out of range 0-31", a, b);
    return;
  }
  if (collide) {
    mLayerMatrix[a] |= 1u << b;
    mLayerMatrix[b] |= 1u << a;
  } else {
    mLayerMatrix[a] &= ~(1u << b);
    mLayerMatrix[b] &= ~(1u << a);
  }
  mNative->broadphase.resetPool(&mNative->dispatcher);
}

// The masks keep row and shift within 0-31, so an index outside that range wraps: 33 reads as
// layer 1.
bool PhysicsWorld::LayerCollides(int a, int b) const { return (mLayerMatrix[a & 31] >> (b & 31)) & 1u; }

// --- Registration -----------------------------------------------------------------

RigidBody* PhysicsWorld::FindHomeBody(const Collider& c, const RigidBody* skip) const {
  // The search starts on the collider's own object and goes up, so the nearest body wins. Bodies
  // not yet registered, or registered with another world, are passed over.
  for (const SceneObject* o = &c.Owner(); o; o = o->Parent()) {
    for (const auto& comp : o->Components()) {
      auto* b = dynamic_cast<RigidBody*>(comp.get());
      if (b && b != skip && b->mNative && b->mWorld == this) return b;
    }
  }
  return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
  // mNative doubles as the registered mark, which makes a second call harmless.
  if (c.mNative) return;
  c.mWorld = this;
  // An id is given once and kept when the collider is removed and added again.
  if (c.mId == 0) c.mId = ++mNextColliderId;
  c.mNative = std::make_unique<detail::ColliderNative>();
  if (RigidBody* b = FindHomeBody(c, nullptr)) {
    AttachToBody(c, *b);
  } else {
    MakeStandalone(c);
  }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.mNative) return;
  // A trigger riding on a body is in the body's list and also has its own object, so both steps
  // may apply. The native record goes last because both still read it.
  if (c.mBody) DetachFromBody(c);
  DestroyStandalone(c);
  c.mNative.reset();
  c.mBody = nullptr;
}

// Takes the collider out and puts it in again, even if its home stays the same. The shape is
// rebuilt on the way, which is what UpdateColliderPose relies on after a scale change.
void PhysicsWorld::RehomeCollider(Collider& c) {
  if (!c.mNative) return;
  RigidBody* home = FindHomeBody(c, nullptr);
  if (c.mBody) DetachFromBody(c);
  DestroyStandalone(c);
  if (home) {
    AttachToBody(c, *home);
  } else {
    MakeStandalone(c);
  }
}

void PhysicsWorld::MakeStandalone(Collider& c) {
  detail::ColliderNative& n = *c.mNative;
  const Vector3 scale = c.GetTransform().LossyScale();
  n.shape.reset();
  ++mStaticVersion;
  c.BuildShape(n, scale);
  // Must be recorded before UpdateColliderPose runs below, which would otherwise see a scale
  // change and rebuild the collider again.
  c.mBuiltScale = scale;
  // Without a shape the collider stays registered but has no object in the world.
  if (!n.shape) return;
  n.shape->setUserPointer(&c);
  n.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *n.object;
  o.setCollisionShape(n.shape.get());
  o.setUserPointer(&c);
  o.setUserIndex(static_cast<int>(NativeKind::Collider));
  o.setFriction(std::max(c.mMaterial.dynamicFriction, c.mMaterial.staticFriction));
  o.setRestitution(c.mMaterial.bounciness);
  o.setUserIndex2(static_cast<int>(c.mMaterial.frictionCombine) | (static_cast<int>(c.mMaterial.bounceCombine) << 4));
  int flags = o.getCollisionFlags();
  // A collider that has a body here is a trigger or mover riding on it. It is kinematic because
  // SyncBody places it, while one without a body is static unless it is a mover.
  if (c.mTrigger || c.IsMover() || c.mBody) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c.IsMover() || c.mBody) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else flags |= btCollisionObject::CF_STATIC_OBJECT;
  // This flag makes Bullet call AdjustInternalEdges for new contacts on the mesh.
  if (n.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  o.setCollisionFlags(flags);
  // Triggers and movers must stay awake so overlaps with resting bodies keep reporting.
  if (c.mTrigger || c.IsMover()) o.setActivationState(DISABLE_DEACTIVATION);
  mStandalone.push_back(&c);
  // For a static collider the pose is set before the object enters the world, so its first bounds
  // are right. With a body just the local pose is stored here, and SyncBody places the object.
  UpdateColliderPose(c);
  // Group and mask are left wide open because the Filter callback makes the decision.
  mNative->world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::DestroyStandalone(Collider& c) {
  detail::ColliderNative& n = *c.mNative;
  if (n.object) {
    ++mStaticVersion;
    // Has to come before the removal, which takes away the broadphase pairs used to find what
    // rests on it.
    if (!c.mTrigger && !c.IsMover()) WakeSupported(n.object.get(), c);
    mNative->world.removeCollisionObject(n.object.get());
    n.object.reset();
    std::erase(mStandalone, &c);
  }
}

void PhysicsWorld::AttachToBody(Collider& c, RigidBody& b) {
  // Set before the shape is made, since MakeStandalone and UpdateColliderPose look at it to tell a
  // rider from a static collider.
  c.mBody = &b;
  if (c.StaticOnly()) {
    Log::Error("{0} on '{1}': this shape cannot move with rigid body '{2}'; it is left out of the body", c.TypeName(),
               c.Owner().Name(), b.Owner().Name());
    // Cleared again so that MakeStandalone treats the collider as static.
    c.mBody = nullptr;
    MakeStandalone(c);
    return;
  }
  if (c.mTrigger || c.IsMover()) {
    // Triggers keep their own object so they exert no force; it follows the body.
    MakeStandalone(c);
    b.mColliders.push_back(&c);
    // Forces SyncBody to place the new rider even if the body is asleep.
    b.mRidersAtRest = false;
    // -1 marks a collider that is not a child of the compound.
    c.mChildIndex = -1;
    c.mChainVersion = ChainVersion(c.GetTransform(), &b.GetTransform());
    return;
  }
  detail::ColliderNative& n = *c.mNative;
  const Vector3 scale = c.GetTransform().LossyScale();
  n.shape.reset();
  ++mStaticVersion;
  c.BuildShape(n, scale);
  c.mBuiltScale = scale;
  if (!n.shape) return;
  n.shape->setUserPointer(&c);
  // Computes the pose relative to the body, which the addChildShape call below uses.
  UpdateColliderPose(c);
  btCompoundShape& compound = *b.mNative->compound;
  // Solid colliders occupy compound indices [0, n); triggers follow in mColliders.
  const int index = compound.getNumChildShapes();
  // The compound's origin is the centre of mass. A collider 1.0 m above the body's origin, with
  // the centre of mass at 0.4 m, becomes a child at 0.6 m.
  compound.addChildShape(ToBt(c.mBodyLocalPos - b.mAppliedCom, c.mBodyLocalRot), n.shape.get());
  // With three solids and two triggers the newcomer goes in at 3 and the triggers move to 4 and 5.
  // Their child index is -1, so nothing needs renumbering.
  b.mColliders.insert(b.mColliders.begin() + index, &c);
  c.mChildIndex = index;
  c.mChainVersion = ChainVersion(c.GetTransform(), &b.GetTransform());
  // A Bullet body has one friction, one restitution and one pair of combine modes; the first solid
  // collider supplies them for the whole body.
  if (b.mColliders.size() == 1 || index == 0) {
    btRigidBody& rb = *b.mNative->body;
    rb.setFriction(std::max(c.mMaterial.dynamicFriction, c.mMaterial.staticFriction));
    rb.setRestitution(c.mMaterial.bounciness);
    rb.setUserIndex2(static_cast<int>(c.mMaterial.frictionCombine) | (static_cast<int>(c.mMaterial.bounceCombine) << 4));
  }
  b.mMassDirty = true;
  UpdateBodyMass(b);
}

void PhysicsWorld::DetachFromBody(Collider& c) {
  RigidBody* b = c.mBody;
  if (!b) return;
  if (c.mChildIndex >= 0 && b->mNative) {
    // Done while the shape and its pairs still exist, so that bodies resting on it can be found.
    WakeSupported(b->mNative->body.get(), c);
    b->mNative->body->activate(true);  // its own shape changes too
    btCompoundShape& compound = *b->mNative->compound;
    const int last = compound.getNumChildShapes() - 1;
    compound.removeChildShapeByIndex(c.mChildIndex);  // moves the last child into the hole
    // Repeats Bullet's swap in our list. Removing child 1 of 0-3 moves collider 3 to index 1, then
    // erasing entry 3 closes the gap before the triggers. Without this ResolveCollider would name
    // the wrong collider.
    if (c.mChildIndex != last) {
      Collider* moved = b->mColliders[static_cast<size_t>(last)];
      b->mColliders[static_cast<size_t>(c.mChildIndex)] = moved;
      moved->mChildIndex = c.mChildIndex;
    }
    b->mColliders.erase(b->mColliders.begin() + last);
    b->mMassDirty = true;
    UpdateBodyMass(*b);
  } else {
    // Riders are not in the compound, so leaving the list is enough.
    std::erase(b->mColliders, &c);
  }
  c.mChildIndex = -1;
  c.mBody = nullptr;
}

void PhysicsWorld::UpdateColliderPose(Collider& c) {
  Transform& t = c.GetTransform();
  const Vector3 scale = t.LossyScale();
  if (scale != c.mBuiltScale && c.mNative && c.mNative->shape) {
    // A scale change rebuilds the shape (scale is baked into its dimensions).
    c.mBuiltScale = scale;
    // Comes back here through MakeStandalone or AttachToBody. The scale was stored first, so that
    // second call takes the ordinary path.
    RehomeCollider(c);
    return;
  }
  const Quaternion rot = t.Rotation();
  // The centre is scaled and then rotated with the object: a centre of (0, 1, 0) at scale 2 lies 2
  // m along the object's own up axis.
  const Vector3 pos = t.Position() + rot * (c.mCenter * scale + c.ShapeOffset(scale));
  if (RigidBody* b = c.mBody) {
    const Transform& bt = b->GetTransform();
    // Expresses the pose in the body's frame using rotation and position alone; scale is already
    // part of the shape.
    const Quaternion inv = glm::inverse(bt.Rotation());
    c.mBodyLocalPos = inv * (pos - bt.Position());
    c.mBodyLocalRot = glm::normalize(inv * rot);
    if (c.mChildIndex >= 0 && b->mNative) {
      b->mNative->compound->updateChildTransform(c.mChildIndex, ToBt(c.mBodyLocalPos - b->mAppliedCom, c.mBodyLocalRot),
                                                 true);
      // Moving a child shifts the mass distribution. The recalculation is left to the next
      // UpdateBodyMass, so several moves cost one.
      b->mMassDirty = true;
    }
  } else if (c.mNative && c.mNative->object) {
    if (!c.mTrigger && !c.IsMover()) WakeSupported(c.mNative->object.get(), c);  // moved away under them
    c.mNative->object->setWorldTransform(ToBt(pos, rot));
    // An object that is not in the world yet has no bounds to refresh; adding it will create them.
    if (c.mNative->object->getBroadphaseHandle()) mNative->world.updateSingleAabb(c.mNative->object.get());
  }
}

// Call it before the collider moves or goes away. Afterwards the pairs and wheel hits that lead to
// the resting bodies may be gone, and those bodies would sleep on in mid-air.
void PhysicsWorld::WakeSupported(const btCollisionObject* object, const Collider& c) {
  // Bodies resting on it share a broadphase pair with it (a sleeping body keeps
  // its pairs); cars stand on it through their wheels' ray hits instead.
  if (const btBroadphaseProxy* proxy = object->getBroadphaseHandle()) {
    btBroadphasePairArray& pairs = mNative->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      const btBroadphasePair& pair = pairs[i];
      const btBroadphaseProxy* other =
          pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy1 == proxy ? pair.m_pProxy0 : nullptr;
      if (!other) continue;
      auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
      // Just dynamic bodies are woken; static, kinematic and plain collision objects have nothing
      // to fall from.
      if (o->getInternalType() == btCollisionObject::CO_RIGID_BODY && !o->isStaticOrKinematicObject()) o->activate(true);
    }
  }
  for (PhysicsStepListener* l : mListeners) {
    auto* wheel = dynamic_cast<WheelCollider*>(l);
    WheelHit hit;
    if (!wheel || !wheel->GetGroundHit(hit) || hit.collider != &c) continue;
    if (RigidBody* body = wheel->AttachedRigidBody()) body->WakeUp();
  }
}

void PhysicsWorld::AddBody(RigidBody& b) {
  if (b.mNative) return;
  b.mWorld = this;
  b.mNative = std::make_unique<detail::BodyNative>();
  b.mNative->compound = std::make_unique<btCompoundShape>(true, 4);
  // The inertia is a placeholder until UpdateBodyMass at the end. No motion state is given because
  // WriteBack copies the poses itself.
  btRigidBody::btRigidBodyConstructionInfo info(b.mMass, nullptr, b.mNative->compound.get(), btVector3(1, 1, 1));
  b.mNative->body = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *b.mNative->body;
  rb.setUserPointer(&b);
  rb.setUserIndex(static_cast<int>(NativeKind::Body));
  rb.setDamping(0.0f, 0.0f);  // drag is applied per step in our own units
  rb.setSleepingThresholds(RigidBody::cSleepLinearSpeed, RigidBody::cSleepAngularSpeed);
  rb.setCcdMotionThreshold(b.mCcdRadius);
  rb.setCcdSweptSphereRadius(b.mCcdRadius);
  // With no offset applied yet, the Bullet pose set below equals the Transform's.
  b.mAppliedCom = Vector3(0.0f);
  Transform& t = b.GetTransform();
  if (!Finite(t.Position()) || !FiniteRotation(t.Rotation())) {
    // Nothing finite to fall back to yet: the body and its Transform start at the origin.
    Log::Error("RigidBody '{0}': created at a non-finite pose; placed at the origin", b.Owner().Name());
    t.SetPositionAndRotation(Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  }
  rb.setWorldTransform(ToBt(t.Position(), t.Rotation()));
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  // The fallback used by SyncBody and Step when a pose turns non-finite, so it has to be finite
  // from the start.
  b.mLastFinitePos = t.Position();
  b.mLastFiniteRot = t.Rotation();
  // Storing the current version keeps the first sync from treating the starting pose as an edit.
  b.mChainVersion = ChainVersion(t, nullptr);
  b.mDepth = Depth(t);
  mBodies.push_back(&b);
  mBodiesDirty = true;
  b.ApplyFlags();  // adds the body to the Bullet world
  // RemoveBody saves the velocities in these fields, so a body that is taken out and added again
  // carries on at the same speed.
  rb.setLinearVelocity(ToBt(b.mPendingVelocity));
  rb.setAngularVelocity(ToBt(b.mPendingAngular));

  // Take over the colliders of the subtree whose nearest body is now this one.
  std::vector<Collider*> subtree = b.GetComponentsInChildren<Collider>();
  // A collider deeper down that has a nearer body of its own stays with that one, because
  // FindHomeBody does not return this body for it.
  for (Collider* c : subtree)
    if (c->mNative && c->mBody != &b && FindHomeBody(*c, nullptr) == &b) RehomeCollider(*c);
  b.mMassDirty = true;
  UpdateBodyMass(b);
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
  if (!b.mNative) return;
  // Constraints refer to the Bullet body, so they are destroyed before it goes.
  for (Joint* j : mJoints)
    if (j->mBody == &b || j->ConnectedBody() == &b) j->DestroyConstraint();
  b.mPendingVelocity = b.Velocity();
  b.mPendingAngular = b.AngularVelocity();
  // A copy, because DetachFromBody removes entries from the body's own list.
  std::vector<Collider*> own = b.mColliders;
  for (Collider* c : own) DetachFromBody(*c);
  // The body has to leave the Bullet world before its memory is released.
  mNative->world.removeRigidBody(b.mNative->body.get());
  std::erase(mBodies, &b);
  b.mNative.reset();
  b.mColliders.clear();
  // Hand the colliders to the next body up, or make them static.
  for (Collider* c : own) {
    if (!c->mNative) continue;
    // Riding triggers and movers still have their own object, set up as kinematic followers. It is
    // dropped and built anew for the new home.
    DestroyStandalone(*c);
    if (RigidBody* home = FindHomeBody(*c, &b)) {
      AttachToBody(*c, *home);
    } else {
      MakeStandalone(*c);
    }
  }
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (std::find(mJoints.begin(), mJoints.end(), &j) == mJoints.end()) mJoints.push_back(&j);
}
void PhysicsWorld::RemoveJoint(Joint& j) {
  std::erase(mJoints, &j);
  // A joint may be removed while its break is still queued; clearing the reference makes
  // DispatchJointBreaks skip it.
  for (auto& br : mImpl->broken)
    if (br.joint.Get() == &j) br.joint = nullptr;
}

// Flags the built joints on either side of the body. SyncTransforms later calls TryCreate on the
// flagged ones.
void PhysicsWorld::MarkJointsOf(const RigidBody& b) {
  for (Joint* j : mJoints)
    if (j->IsBuilt() && (j->mBody == &b || j->ConnectedBody() == &b)) j->mPending = true;
}

// Works when the dirty flag is set, so several collider changes can share one recalculation.
void PhysicsWorld::UpdateBodyMass(RigidBody& b) {
  if (!b.mNative || !b.mMassDirty) return;
  b.ApplyMassProperties();
  b.mMassDirty = false;
}

void PhysicsWorld::AddStepListener(PhysicsStepListener* l) {
  // Null and duplicates are ignored. Listeners are called in the order in which they were added.
  if (l && std::find(mListeners.begin(), mListeners.end(), l) == mListeners.end()) mListeners.push_back(l);
}
void PhysicsWorld::RemoveStepListener(PhysicsStepListener* l) { std::erase(mListeners, l); }

// --- Sync -------------------------------------------------------------------------

void PhysicsWorld::TeleportBody(RigidBody& b, const Vector3& pos, const Quaternion& rot) {
  btRigidBody& rb = *b.mNative->body;
  // Takes the pose of the object's origin and shifts it to the centre of mass, where Bullet keeps
  // the body. Velocities are left as they are.
  const btTransform t = ToBt(pos, rot) * btTransform(btQuaternion::getIdentity(), ToBt(b.mAppliedCom));
  rb.setWorldTransform(t);
  // For a kinematic body Bullet derives the velocity from the gap between the previous and the new
  // pose, so the previous one is left standing. A dynamic body simply jumps.
  if (!b.mKinematic) rb.setInterpolationWorldTransform(t);
  rb.activate(true);
  if (rb.getBroadphaseHandle()) mNative->world.updateSingleAabb(&rb);
}

void PhysicsWorld::SyncBody(RigidBody& b) {
  Transform& t = b.GetTransform();
  const uint64_t v = ChainVersion(t, nullptr);
  // A difference means that this Transform or an ancestor was changed since the last sync or
  // write-back.
  if (v != b.mChainVersion) {
    if (!Finite(t.Position()) || !FiniteRotation(t.Rotation())) {
      // A NaN written through the Transform: the body keeps its pose and the Transform gets it back,
      // so both agree (the simulation's own recovery does the same).
      Log::Error("RigidBody '{0}': its Transform was given a non-finite pose; restored to the last finite one",
                 b.Owner().Name());
      t.SetPositionAndRotation(b.mLastFinitePos, b.mLastFiniteRot);
      // Restoring the pose changes the version again, so it is read anew instead of using v.
      b.mChainVersion = ChainVersion(t, nullptr);
    } else {
      b.mChainVersion = v;
      TeleportBody(b, t.Position(), t.Rotation());
    }
  }
  for (Collider* c : b.mColliders) {
    // The chain stops below the body, so the body's own movement does not count as a change to its
    // colliders.
    const uint64_t cv = ChainVersion(c->GetTransform(), &t);
    if (cv != c->mChainVersion) {
      c->mChainVersion = cv;
      UpdateColliderPose(*c);
      b.mRidersAtRest = false;
    }
  }
  UpdateBodyMass(b);
  // Triggers and movers riding on the body follow its simulated pose. On a
  // sleeping body they are placed once and sleep with it (Bullet then leaves
  // their bounds alone); they wake with it.
  const btRigidBody& rb = *b.mNative->body;
  const bool asleep = !rb.isActive();
  // The riders were already placed and put to sleep with the body on an earlier sync.
  if (asleep && b.mRidersAtRest) return;
  const btTransform& bodyPose = rb.getWorldTransform();
  for (Collider* c : b.mColliders) {
    if (c->mChildIndex >= 0 || !c->mNative || !c->mNative->object) continue;
    btCollisionObject& o = *c->mNative->object;
    // Riders are placed from the Bullet pose, not from the Transform, with the same centre of mass
    // shift as the compound's children.
    o.setWorldTransform(bodyPose * ToBt(c->mBodyLocalPos - b.mAppliedCom, c->mBodyLocalRot));
    mNative->world.updateSingleAabb(&o);
    // The forced form is needed because the normal setter does not leave DISABLE_DEACTIVATION.
    // Movers stay awake even on a sleeping body.
    if (!c->IsMover()) o.forceActivationState(asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  }
  b.mRidersAtRest = asleep;
}

void PhysicsWorld::SyncTransforms() {
  if (mSyncSuspended) return;
  if (mBodiesDirty) {
    for (RigidBody* b : mBodies) b->mDepth = Depth(b->GetTransform());
    // Parents come first, which WriteBack depends on. The stable sort keeps bodies of equal depth
    // in their existing order, so the outcome is repeatable.
    std::stable_sort(mBodies.begin(), mBodies.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->mDepth < b->mDepth; });
    mBodiesDirty = false;
  }
  for (size_t i = 0; i < mBodies.size(); ++i) SyncBody(*mBodies[i]);
  for (size_t i = 0; i < mStandalone.size(); ++i) {
    Collider& c = *mStandalone[i];
    // Colliders with a body were handled by SyncBody.
    if (c.mBody) continue;
    const uint64_t cv = ChainVersion(c.GetTransform(), nullptr);
    if (cv != c.mChainVersion) {
      c.mChainVersion = cv;
      UpdateColliderPose(c);
    }
  }
  // Joints come last, so that they are created between bodies already at their current poses.
  for (Joint* j : mJoints)
    if (j->mPending) j->TryCreate();
}

// --- Step -------------------------------------------------------------------------

void PhysicsWorld::OnPhysicsStep() { Step(mRuntime.GetTime().FixedDelta()); }

void PhysicsWorld::OnSceneUnloaded(Scene&) {
  // Drops the whole world's contact records and queued breaks, whichever scene they came from.
  mImpl->prev.clear();
  mImpl->cur.clear();
  mImpl->broken.clear();
}

void PhysicsWorld::Step(float dt) {
  // Written so that NaN fails as well as zero and negative values.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  mLastDt = dt;
  SyncTransforms();
  for (RigidBody* b : mBodies) {
    btRigidBody& rb = *b->mNative->body;
    if (b->mKinematic) {
      if (b->mHasMove || b->mHasMoveRot) {
        // A move that gives just a position or just a rotation keeps the current value for the
        // other half.
        const Vector3 pos = b->mHasMove ? b->mMoveTarget : b->Position();
        const Quaternion rot = b->mHasMoveRot ? b->mMoveRotTarget : b->Rotation();
        // The pose alone is set; Bullet works out the matching velocity from it during the step,
        // and so the body pushes others as it moves.
        rb.setWorldTransform(ToBt(pos, rot) * btTransform(btQuaternion::getIdentity(), ToBt(b->mAppliedCom)));
      }
      continue;
    }
    if (!rb.isActive()) continue;
    // A drag of 2 at dt 0.02 leaves 0.96 of the speed. At a drag of 60 the factor would be -0.2,
    // and the clamp stops the body instead of reversing it.
    const float lin = std::max(0.0f, 1.0f - b->mDrag * dt);
    const float ang = std::max(0.0f, 1.0f - b->mAngularDrag * dt);
    if (lin != 1.0f) rb.setLinearVelocity(rb.getLinearVelocity() * lin);
    if (ang != 1.0f) rb.setAngularVelocity(rb.getAngularVelocity() * ang);
  }
  for (Joint* j : mJoints) j->PreStep(dt);
  // Raycast and the other queries skip their sync while this is set, because the Transforms were
  // synced at the top of the step.
  mInPreStep = true;
  for (size_t i = 0; i < mListeners.size(); ++i) mListeners[i]->OnPrePhysicsStep(*this, dt);
  mInPreStep = false;
  // Taken after the listeners and right before the solver, so the stored velocities include what
  // the listeners changed. RestedThroughStep needs the sleep state from this moment.
  for (RigidBody* b : mBodies) {
    b->mPreStepVelocity = FromBt(b->mNative->body->getLinearVelocity());
    b->mPreStepAsleep = !b->mNative->body->isActive();
  }

  // Zero substeps makes Bullet advance once by exactly dt, without its own time accumulator or
  // interpolation.
  mNative->world.stepSimulation(dt, 0);
  ++mStepCount;

  for (RigidBody* b : mBodies) {
    btRigidBody& rb = *b->mNative->body;
    if (b->mKinematic) continue;
    if (b->mPreStepAsleep && !rb.isActive()) continue;  // slept through: Bullet left it as it was
    const Vector3 p = FromBt(rb.getWorldTransform().getOrigin());
    const Vector3 v = FromBt(rb.getLinearVelocity());
    const Vector3 w = FromBt(rb.getAngularVelocity());
    const btQuaternion q = rb.getWorldTransform().getRotation();
    if (!Finite(p) || !Finite(v) || !Finite(w) || !std::isfinite(q.w())) {
      ++mNonFiniteRecoveries;
      Log::Error("RigidBody '{0}': simulation produced a non-finite state; restored to its last finite pose",
                 b->Owner().Name());
      // The velocities are cleared too, since a non-finite one would spoil the restored pose in
      // the next step.
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      TeleportBody(*b, b->mLastFinitePos, b->mLastFiniteRot);
      continue;
    }
    const float speed = glm::length(w);
    // Scales the vector and so keeps the spin axis: 20 rad/s against a limit of 7 is multiplied by
    // 0.35.
    if (speed > b->mMaxAngularVelocity && speed > 0.0f) rb.setAngularVelocity(ToBt(w * (b->mMaxAngularVelocity / speed)));
  }
  // Poses are written first, so that contact and joint callbacks see the objects where this step
  // left them. Breaks are dispatched last, after the contacts.
  WriteBack();
  for (Joint* j : mJoints) j->CheckBreak(*this);
  GatherContacts();
  DispatchContacts();
  DispatchJointBreaks();
}

void PhysicsWorld::WriteBack() {
  // Parents come first, so a body's chain version has already moved when an
  // ancestor was written above it: the object was carried along in the scene
  // graph while its Bullet body stayed. Drawn and simulated pose must not part:
  // a dynamic body (asleep or not) is written back where Bullet has it, a
  // kinematic one without a move target follows its parent (Bullet body moved
  // to the carried pose; the next step gives it the matching velocity).
  for (size_t i = 0; i < mBodies.size(); ++i) {
    RigidBody& b = *mBodies[i];
    btRigidBody& rb = *b.mNative->body;
    Transform& t = b.GetTransform();
    const uint64_t version = ChainVersion(t, nullptr);
    const bool carried = version != b.mChainVersion;
    // A kinematic body counts as moved when it had a target; a dynamic one when it is awake or was
    // carried along by an ancestor.
    const bool moved = b.mKinematic ? (b.mHasMove || b.mHasMoveRot) : (rb.isActive() || carried);
    // Move targets last for one step.
    b.mHasMove = b.mHasMoveRot = false;
    if (!moved) {
      if (carried) TeleportBody(b, t.Position(), t.Rotation());
      b.mChainVersion = version;
      continue;
    }
    // Undoes the centre of mass shift to get back the pose of the object's origin.
    const btTransform bt = rb.getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.mAppliedCom));
    const Vector3 pos = FromBt(bt.getOrigin());
    const Quaternion rot = glm::normalize(FromBt(bt.getRotation()));
    t.SetPositionAndRotation(pos, rot);
    // The step has already checked dynamic poses that changed, so these can serve as the next
    // fallback.
    if (!b.mKinematic) {
      b.mLastFinitePos = pos;
      b.mLastFiniteRot = rot;
    }
    // Read after the write, so the next sync does not take it for an outside edit and teleport the
    // body.
    b.mChainVersion = ChainVersion(t, nullptr);
  }
}

void PhysicsWorld::DispatchJointBreaks() {
  // Callbacks may queue or clear entries, so the size is read again on every pass and the entry is
  // copied out instead of referenced.
  for (size_t i = 0; i < mImpl->broken.size(); ++i) {
    Impl::Broken br = mImpl->broken[i];
    // Null when the joint has gone since its break was queued.
    Joint* j = br.joint.Live();
    if (!j) continue;
    SceneObject& o = j->Owner();
    const auto& comps = o.Components();
    for (size_t k = 0; k < comps.size(); ++k) {
      auto* beh = dynamic_cast<Behaviour*>(comps[k].get());
      if (beh && beh->IsActiveAndEnabled() && !beh->IsDestroyRequested()) beh->OnJointBreak(br.force);
    }
    // The joint is destroyed after the callbacks, so they can still inspect it.
    mRuntime.Destroy(*j);
  }
  mImpl->broken.clear();
}

}  // namespace engine
