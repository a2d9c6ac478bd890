#pragma once
/*
 * The physics world of a runtime: one Bullet dynamics world that simulates the
 * active scene (and objects kept across scene loads), stepped once per fixed
 * step from the frame loop.
 *
 * Attachment: the first collider, body, joint or mover that is enabled calls
 * PhysicsWorld::Of(runtime), which finds the world among the runtime's systems
 * or creates one the runtime owns (so it outlives every component's disable
 * and destroy calls). On scene unload the unloaded objects have already left
 * the world; the world then forgets their contact pairs.
 *
 * Each fixed step (OnPhysicsStep, after every OnFixedStep):
 *   1. transform writes since the last step teleport bodies and shapes
 *      (kinematic bodies travel to their transform or MovePosition target);
 *   2. pending joints are created; drag and joint springs are applied;
 *   3. pre-step listeners run (the wheel colliders);
 *   4. every body's velocity is recorded, then Bullet steps once by the fixed delta;
 *   5. angular speed is clamped, non-finite bodies are restored, dynamic poses
 *      are written back to transforms, parents first;
 *   6. trigger enter/stay/exit, collision enter/stay/exit, then joint breaks
 *      are delivered to behaviours on the collider's object and, if different,
 *      on its attached body's object.
 *
 * Sleep: a body sleeps once it has been slower than RigidBody::cSleepLinearSpeed
 * and RigidBody::cSleepAngularSpeed for RigidBody::cSleepDelay (bodies with
 * wheels are put to sleep by their wheel set instead, see WheelCollider). A
 * solid collider that is disabled, destroyed, rebuilt, moved or taken out of a
 * body's compound wakes the bodies that may rest on it: those sharing a
 * broadphase pair with it and those whose wheels stand on it.
 *
 * Resting pairs: a pair of which neither side can move through a step (each a
 * sleeping body, a static collider or trigger, or a trigger riding on a
 * sleeping body; movers and kinematic bodies always count as moving) is not
 * collided and hears no stay. The pair itself goes on: no exit while both
 * rest, and when one side wakes its stays resume without a second enter (or,
 * if it has left, it hears one exit). A pair that begins while both sides rest
 * (a static trigger placed round a sleeping body) enters when one wakes.
 *
 * Trigger exit is also sent when an overlapping collider is disabled or
 * destroyed or its object deactivated: the pair ends at the next step and the
 * remaining side hears the exit (the removed side, no longer active, does not).
 *
 * Queries (ray casts) sync pending transform writes first, except from inside
 * pre-step listeners, which see the poses synced for this step. Hot paths reuse
 * preallocated buffers: no allocation per step once the scene has settled.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class RigidBody;
class Joint;
class CharacterMover;
class PhysicsDebugSink;
class PhysicsWorld;
}  // namespace engine
class btCollisionObject;
namespace engine {

/// Runs inside each physics step, after the transform sync and before Bullet steps.
class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  virtual void OnPrePhysicsStep(PhysicsWorld& world, float dt) = 0;
};

enum DebugDrawBits : uint32_t {
  DebugDrawShapes = 1u << 0,
  DebugDrawContacts = 1u << 1,
  DebugDrawAabbs = 1u << 2,
  DebugDrawJoints = 1u << 3,
};

class PhysicsWorld final : public RuntimeSystem {
 public:
  static constexpr int cLayerCount = 32;

  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The runtime's world, created (and owned by the runtime) on first use.
  static PhysicsWorld& Of(Runtime& runtime);

  Runtime& GetRuntime() const { return mRuntime; }
  Vector3 Gravity() const { return mGravity; }
  void SetGravity(const Vector3& g);

  // --- Layers ---
  /// Whether colliders on layers a and b collide, trigger and hear each other.
  /// Each collider filters by its own object's layer, also inside a body's
  /// compound. A joint with EnableCollision overrides the table for the solid
  /// colliders of its two bodies; without it they never collide with each other.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayerCollides(int a, int b) const;
  /// Reads {"gravity": [x, y, z], "ignoreLayerCollisions": [[a, b], ...]};
  /// bad entries log "<file>: <key>: <problem>" and are skipped. False on any error.
  bool LoadSettings(const Json& settings, std::string_view file);
  bool LoadSettingsFile(std::string_view path);

  // --- Queries (world space; direction normalised here) ---
  /// Nearest hit. Triggers are hit unless ignored; a collider containing the
  /// origin is never reported; `exclude` skips every collider of that body.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& out,
               float maxDistance = std::numeric_limits<float>::infinity(),
               LayerMask mask = LayerMask::DefaultRaycast(), TriggerQuery triggers = TriggerQuery::Hit,
               const RigidBody* exclude = nullptr);
  /// Every hit, at most buffer.size(), the nearest kept when more exist; unordered. No allocation.
  int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> buffer,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      LayerMask mask = LayerMask::DefaultRaycast(), TriggerQuery triggers = TriggerQuery::Hit,
                      const RigidBody* exclude = nullptr);
  /// Nearest hit of a sphere of `radius` swept from origin along direction; same
  /// filters as Raycast. `out.point` is the touching point, `out.distance` how far
  /// the centre travelled. A sphere that starts overlapping a collider misses it.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& out,
                  float maxDistance = std::numeric_limits<float>::infinity(),
                  LayerMask mask = LayerMask::DefaultRaycast(), TriggerQuery triggers = TriggerQuery::Hit,
                  const RigidBody* exclude = nullptr);
  /// Applies pending transform writes to bodies and shapes now.
  void SyncTransforms();
  /// While suspended, transform writes reach neither bodies nor shapes (queries
  /// see the simulated poses): a replay poses the scene's objects over a frozen
  /// simulation and puts their transforms back, versions included, before it
  /// resumes, so Bullet never sees the replayed poses.
  void SetSyncSuspended(bool suspended) { mSyncSuspended = suspended; }
  bool SyncSuspended() const { return mSyncSuspended; }

  // --- Step listeners (wheel colliders) ---
  void AddStepListener(PhysicsStepListener* listener);
  void RemoveStepListener(PhysicsStepListener* listener);

  /// One full physics step (normally called by the frame loop).
  void Step(float dt);

  // --- Diagnostics ---
  /// Bodies found non-finite after a step and restored to their last finite pose.
  uint64_t NonFiniteRecoveries() const { return mNonFiniteRecoveries; }
  uint64_t StepCount() const { return mStepCount; }
  int BodyCount() const { return static_cast<int>(mBodies.size()); }
  /// FNV-1a over every body's position, rotation and velocities, bit for bit, in the
  /// world's body order: two runs with the same hash after the same steps simulated
  /// the same thing. Used by the determinism check and the run report.
  uint64_t StateHash() const;
  /// Lines go to the sink; null (the default) draws nothing.
  void SetDebugSink(PhysicsDebugSink* sink) { mDebugSink = sink; }
  void DrawDebug(uint32_t bits = DebugDrawShapes);

  // --- RuntimeSystem ---
  void OnPhysicsStep() override;
  void OnSceneUnloaded(Scene& scene) override;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class Joint;
  friend class CharacterMover;
  friend class WheelRays;
  struct Impl;
  struct Native;

  // Registration (components call these from their enable/disable hooks).
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RehomeCollider(Collider& c);
  void AddBody(RigidBody& b);
  void RemoveBody(RigidBody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void AttachToBody(Collider& c, RigidBody& b);
  void DetachFromBody(Collider& c);
  void MakeStandalone(Collider& c);
  void DestroyStandalone(Collider& c);
  void UpdateColliderPose(Collider& c);
  /// Wakes the dynamic bodies that may rest on collider `c` (its Bullet object
  /// `object`): broadphase pair partners, and the bodies of wheels standing on it.
  void WakeSupported(const btCollisionObject* object, const Collider& c);
  void UpdateBodyMass(RigidBody& b);
  /// Rebuilds the built joints on `b` or connected to it at the next sync.
  void MarkJointsOf(const RigidBody& b);
  void SyncBody(RigidBody& b);
  void TeleportBody(RigidBody& b, const Vector3& pos, const Quaternion& rot);
  RigidBody* FindHomeBody(const Collider& c, const RigidBody* skip) const;
  /// Layer matrix per collider, with the joint override for solid pairs.
  static bool CollidersMayCollide(const Collider& a, const Collider& b);
  /// True when some layer bit of A collides with some layer bit of B.
  bool AnyLayerCollides(uint32_t layersA, uint32_t layersB) const;
  /// True when a built joint between the two bodies has EnableCollision on.
  bool JointAllowsCollision(const RigidBody* a, const RigidBody* b) const;
  /// Re-runs the pair filter for two bodies after a joint rule changed.
  void RefreshPair(RigidBody* a, RigidBody* b);
  void WriteBack();
  /// At rest (see AtRest in PhysicsWorldNative.h) for the whole of the last
  /// step: a body counts when it was asleep as the step began (so Bullet did
  /// not collide it) and still is. Such pairs are left out of the contacts.
  static bool RestedThroughStep(const Collider& c);
  static bool RestedThroughStep(const btCollisionObject* o);
  void GatherContacts();
  void DispatchContacts();
  void DispatchJointBreaks();

  Runtime& mRuntime;
  std::unique_ptr<Native> mNative;
  std::unique_ptr<Impl> mImpl;
  Vector3 mGravity{0.0f, -9.81f, 0.0f};
  uint32_t mLayerMatrix[cLayerCount];
  std::vector<RigidBody*> mBodies;     ///< Sorted parents first when mBodiesDirty is clear.
  std::vector<Collider*> mStandalone;  ///< Colliders with their own Bullet object.
  std::vector<Joint*> mJoints;
  std::vector<PhysicsStepListener*> mListeners;
  bool mBodiesDirty = false;
  bool mSyncSuspended = false;
  bool mInPreStep = false;  ///< Listeners run on poses synced just before them: queries skip the sync.
  uint64_t mNextColliderId = 0;
  uint64_t mNonFiniteRecoveries = 0;
  uint64_t mStepCount = 0;
  uint64_t mStaticVersion = 0;  ///< Bumped whenever a collider's own Bullet object is made or dropped.
  float mLastDt = 0.02f;
  PhysicsDebugSink* mDebugSink = nullptr;
};

}  // namespace engine
