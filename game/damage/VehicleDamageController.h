#pragma once
/*
 * Turns a vehicle's collisions into damage. One per vehicle, on the root next
 * to its RigidBody, so the engine reports the vehicle's collisions to it.
 *
 * Start-up (OnStart) gathers what damage acts on: the deformable meshes (the
 * objects' own render-mesh instances, with the mesh colliders that follow
 * them, and collider-only meshes), the damageable and the movable parts, and
 * the centre of the deformable geometry. After that the lists are fixed.
 *
 * Intake (CheckCollision): a collision stronger than the gate
 * (max(relative speed, scaled impulse) x DamageFactor > 1) becomes one
 * DamageData per contact (at most MaxContactPoints) in a FIFO queue, ignored
 * while more than MaxDamageQueueCount wait. A damage pass takes at most
 * MaxContactPoints records from the front and applies each (dents on the
 * Verts copies, part damage offers, pushes), then FinalizeDamage commits:
 * changed meshes are uploaded and their colliders rebuilt once, each part
 * takes the largest offer of the pass once. A pass runs every fixed step and
 * at once after a beginning collision, so a crash dents the car in the step
 * it happens.
 *
 * Spreading: a record's part offers, pushes and panel forces act in its pass,
 * but its dent is work on vertices, done in order under a budget of
 * MaxDentWorkPerStep per fixed step and carried over to the next steps when
 * a large impact needs more (each commit uploads what is done so far). The
 * dent is taken in the mesh's space as it was when the record was applied,
 * and the reach test uses the bounds as they were after the record's earlier
 * passes, so the finished dent, normals and bounds are the same bit for bit
 * as applying it all at once. Work that keeps arriving faster than the
 * budget raises it step by step once the oldest has waited half of
 * cMaxDentSteps, and work that old is finished regardless of the budget.
 *
 * Applying a record allocates nothing; the queue and the dent work list grow
 * only to their working size. Units: m, m/s, kN s (impulse x 0.001), kg.
 */
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/MeshFilter.h"
#include "game/damage/DamageData.h"
#include "game/damage/DamageDataQueue.h"
#include "game/damage/DamageMeshData.h"
#include "game/damage/DamageableObjectData.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/GizmoData.h"
#include "game/damage/MoveableDO.h"

namespace engine {
struct Collision;
}

namespace Rovan {

class VehicleDamageController : public engine::Behaviour {
 public:
  static constexpr int cGizmoCount = 20;
  static constexpr const char* cNoMeshesError =
      "DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)";

  // --- Settings ---
  /// Global damage scale of this vehicle (gate, damage and deformation).
  float DamageFactor = 1.0f;
  /// Length a record's force is clamped to, and the force at which the dent radius is largest.
  float MaxCollisionMagnitude = 50.0f;
  /// Upper bound of the scaled contact impulse (impulse x 0.001).
  float MaxImpulseMagnitude = 35.0f;
  /// Radius of influence (m) of an impact whose force reaches MaxCollisionMagnitude.
  float MaxDeformRadiusInMaxMag = 3.0f;
  /// Scale of vertex and part displacement.
  float DeformMultiplier = 0.3f;
  /// Weight over squared distance / squared radius (0 at the impact, 1 at the rim).
  engine::AnimationCurve DamageDistanceCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  /// Contacts used per collision, and records applied per damage pass.
  int MaxContactPoints = 3;
  /// Collisions are ignored while more records than this wait.
  int MaxDamageQueueCount = 200;
  /// Vary the dent depth per vertex with 2D Perlin noise.
  bool UseNoise = true;
  /// Noise frequency (cycles per m of vertex position).
  int NoiseSize = 10;
  /// Recompute normals of a dented mesh.
  bool CalculateNormals = true;
  /// Visual meshes never deformed.
  std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
  /// Mesh colliders never deformed.
  std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
  /// Meshes and colliders anywhere below one of these objects are not deformed (the objects' own are).
  std::vector<engine::Ref<engine::SceneObject>> IgnoreFindInChildsMeshesAndColliders;
  /// Keep the debug ring of contacts and log collision strengths.
  bool EnableLogAndGizmo = false;
  /// Dent work per fixed step, in vertex visits: each vertex an impact's
  /// reach test looks at costs 1, each one it moves cMovedVertexCost more
  /// (the dent and its normals), a mesh's first copy cCopyVertexCost per
  /// vertex. 0: every dent at once, in the pass of its record.
  int MaxDentWorkPerStep = 60000;
  static constexpr int cMovedVertexCost = 24;
  static constexpr int cCopyVertexCost = 8;
  /// Steps within which a record's dent is finished whatever the budget.
  static constexpr uint32_t cMaxDentSteps = 24;

  /// Raised with each applied record that was strong enough to act.
  engine::Event<DamageData> OnDamageAction;

  // --- Built at start-up ---
  engine::Transform* TR() const { return mTR.Live(); }
  engine::RigidBody* RB() const { return mRB.Live(); }
  std::span<const DamageMeshData> DamageableMeshes() const { return mDamageableMeshes; }
  std::span<const DamageableObjectData> DamageableObjects() const { return mDamageableObjects; }
  /// Detachable panels on the object and its active descendants, found at start.
  std::span<const engine::Ref<DetachableObject>> DetachableObjects() const { return mDetachableObjects; }
  std::span<const engine::Ref<MoveableDO>> MoveObjects() const { return mMoveObjects; }
  /// Centre of the deformable geometry (vehicle local space, m).
  engine::Vector3 LocalCenterPoint() const { return mLocalCenterPoint; }
  const DamageDataQueue& DamageQueue() const { return mDamageQueue; }
  /// Index of the last written debug record (0..19; the first written is 1).
  int CurrentGizmoIndex() const { return mCurrentGizmoIndex; }
  std::span<const GizmoData> GizmosData() const { return mGizmosData; }
  /// Start-up has run.
  bool IsStarted() const { return mStarted; }
  /// Dents of applied records are still waiting for (some of) their vertices.
  bool DentsPending() const { return mDentHead < mDents.size(); }
  /// Every controller keeps the debug ring (not the log lines) while set: the
  /// physics debug view draws it (DamageDebugDraw).
  static void SetKeepDebugRecords(bool on) { sKeepDebugRecords = on; }
  static bool KeepDebugRecords() { return sKeepDebugRecords; }

  /// The collision intake: a beginning collision (isStay false) or a
  /// continuing contact (isStay true) becomes up to MaxContactPoints queued
  /// records; a beginning collision is applied at once.
  void CheckCollision(const engine::Collision& collision, bool isStay);
  /// Appends a record without the queue-length check (callers outside the collision path).
  void AddDamageToQueue(const DamageData& data);
  /// Commits a pass: applies each part's largest offer, then works through
  /// the waiting dents within this step's budget and uploads the meshes they
  /// changed (normals, bounds) and rebuilds their colliders.
  void FinalizeDamage();
  /// Copies the damage and deformation settings (not the queue bound, the
  /// ignore lists or the debug flag).
  void CopySettings(const VehicleDamageController& otherController);

  void OnStart() override;
  void OnFixedStep() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("DamageFactor", &VehicleDamageController::DamageFactor);
    b.Field("MaxCollisionMagnitude", &VehicleDamageController::MaxCollisionMagnitude);
    b.Field("MaxImpulseMagnitude", &VehicleDamageController::MaxImpulseMagnitude);
    b.Field("MaxDeformRadiusInMaxMag", &VehicleDamageController::MaxDeformRadiusInMaxMag);
    b.Field("DeformMultiplier", &VehicleDamageController::DeformMultiplier);
    b.Field("DamageDistanceCurve", &VehicleDamageController::DamageDistanceCurve);
    b.Field("MaxContactPoints", &VehicleDamageController::MaxContactPoints);
    b.Field("MaxDamageQueueCount", &VehicleDamageController::MaxDamageQueueCount);
    b.Field("UseNoise", &VehicleDamageController::UseNoise);
    b.Field("NoiseSize", &VehicleDamageController::NoiseSize);
    b.Field("CalculateNormals", &VehicleDamageController::CalculateNormals);
    b.Field("IgnoreDeformMeshes", &VehicleDamageController::IgnoreDeformMeshes);
    b.Field("IgnoreDeformColliders", &VehicleDamageController::IgnoreDeformColliders);
    b.Field("IgnoreFindInChildsMeshesAndColliders", &VehicleDamageController::IgnoreFindInChildsMeshesAndColliders);
    b.Field("EnableLogAndGizmo", &VehicleDamageController::EnableLogAndGizmo);
  }

 private:
  static inline bool sKeepDebugRecords = false;
  /// LocalCenterPoint in world space.
  engine::Vector3 CenterPoint() const;
  /// Takes up to MaxContactPoints records from the queue, applies them and commits.
  void DamagePass();
  /// Dents, part offers and pushes of one record (world-space data).
  void ApplyDamage(const DamageData& data);
  /// Some object of IgnoreFindInChildsMeshesAndColliders is a strict ancestor of o.
  bool BelowIgnoredObject(const engine::SceneObject& o) const;
  void CollectMeshes();
  /// The first dent of m: its own vertex copy, render-mesh instance, collider copy and pass lists (once).
  void MakeOwnCopy(DamageMeshData& m);
  /// Normals of the vertices the commit's work moved and of their neighbours (all of them for a mesh without normals).
  void RecalculateNormals(DamageMeshData& m, engine::Mesh& mesh);
  /// One record's dent on one mesh, in the mesh's space at the record's pass.
  struct DentWork {
    engine::Vector3 point{0.0f};  ///< Impact point (mesh space, m).
    engine::Vector3 push{0.0f};   ///< Force x dent scale (mesh space).
    float radius = 0.0f, radiusSq = 0.0f, weight = 0.0f, noiseSize = 0.0f;
    float reach = 0.0f;  ///< Bound of any vertex's move by this dent (m).
    uint32_t mesh = 0, pass = 0, step = 0;
    uint32_t next = 0;  ///< First vertex still to visit.
    bool started = false, noise = false;
  };
  /// Works through the waiting dents within the step's budget, then commits.
  void RunDents();
  /// Uploads the meshes the dent work changed since the last commit (normals, bounds, colliders).
  void CommitMeshes();
  /// The open pass's dents are done: its meshes' reach bounds become current.
  void ClosePass();
  /// Numbers the damage passes (from 1).
  uint32_t mPass = 1;
  /// Numbers the commits (from 1) for the per-vertex marks of DamageMeshData.
  uint32_t mCommit = 1;
  std::vector<DentWork> mDents;
  size_t mDentHead = 0;
  /// Pass whose dents are being worked on; its bounds are taken when it is done.
  uint32_t mOpenPass = 0;
  /// Fixed steps seen, and the dent work left in this one.
  uint32_t mStep = 0;
  long mBudgetLeft = 0;
  void WriteGizmo(const engine::Vector3& point, const engine::Vector3& normal, const engine::Vector3& force);

  engine::Ref<engine::Transform> mTR;
  engine::Ref<engine::RigidBody> mRB;
  std::vector<DamageMeshData> mDamageableMeshes;
  std::vector<DamageableObjectData> mDamageableObjects;
  std::vector<engine::Ref<DetachableObject>> mDetachableObjects;
  std::vector<engine::Ref<MoveableDO>> mMoveObjects;
  engine::Vector3 mLocalCenterPoint{0.0f};
  DamageDataQueue mDamageQueue;
  int mCurrentGizmoIndex = 0;
  GizmoData mGizmosData[cGizmoCount] = {};
  bool mStarted = false;
};

}  // namespace Rovan
