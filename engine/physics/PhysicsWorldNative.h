#pragma once
/*
 * Internal to engine/physics: the Bullet objects and per-step buffers behind
 * PhysicsWorld, shared by its source files (world, contacts, queries).
 */
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

/// Who a Bullet collision object stands for, as the filters and contacts see it.
struct NativeSide {
  Collider* collider = nullptr;  ///< Null for a body's compound object.
  RigidBody* body = nullptr;     ///< The attached body (the body itself for its compound).
  bool trigger = false;
  bool mover = false;
  bool dynamic = false;          ///< A non-kinematic body's compound.
  /// One bit per layer it brings: the collider's own object's layer, or for a
  /// body's compound the layers of its solid colliders' objects.
  uint32_t layers = 0;
};
NativeSide ClassifyNative(const btCollisionObject* o);
/// The collider a contact or ray hit refers to (child index for compounds).
Collider* ResolveCollider(const btCollisionObject* o, int childIndex);

/// Whether a Bullet object stays where it is until something wakes it: a
/// sleeping body's compound, a static collider or trigger, or a trigger riding
/// on a sleeping body. Movers and kinematic bodies never rest.
bool AtRest(const btCollisionObject* o);

struct PhysicsWorld::Native {
  struct Filter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  /// Pairs of which neither side can move (see AtRest) are not collided: their
  /// manifolds keep the points of the last step either side moved in, which is
  /// what colliding them again would give.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override;
  };
  /// Bullet's per-child filter for compounds (a process-wide hook; the world comes from the collider).
  static bool ChildShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1);
  /// Bullet's world, minus the motion prediction of sleeping bodies: it
  /// integrates their zero velocities into the interpolation pose, which only
  /// the bounds of awake bodies read (a woken body is predicted again first).
  struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

   protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
  };
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
};

struct PhysicsWorld::Impl {
  struct RawContact {
    uint64_t ida, idb;
    uint32_t order;
    Collider* a;
    Collider* b;
    ContactPoint pointA;  ///< Normal into a.
    float impulse;        ///< Normal impulse (N s), pushing a along pointA.normal.
  };
  struct CurPair {
    uint64_t ida, idb;
    Collider* a;
    Collider* b;
    bool trigger;
    uint32_t first, count;
    Vector3 impulseA;
  };
  struct PrevPair {
    uint64_t ida, idb;
    Ref<Collider> a, b;
    bool trigger;
    bool resting = false;  ///< Both sides rested through the step: carried over without a callback.
  };
  struct Broken {
    Ref<Joint> joint;
    float force;
  };
  std::vector<RawContact> raw;
  std::vector<CurPair> cur;
  std::vector<PrevPair> prev, next;
  std::vector<ContactPoint> points;
  std::vector<Broken> broken;
};

struct Joint::Frames {
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;  ///< Null: the world.
  btTransform inA;           ///< Joint frame in A's centre-of-mass space.
  btTransform inB;           ///< Joint frame in B's space (world space without B).
};

/// Sum of transform versions from `from` up to, not including, `stop` (null: the root).
uint64_t ChainVersion(const Transform& from, const Transform* stop);

}  // namespace engine
