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
 * Applying a record allocates nothing; the queue grows only to its working
 * size. Units: m, m/s, kN s (impulse x 0.001), kg.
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
  /// Commits a pass: uploads the dented meshes (normals, bounds), rebuilds
  /// their colliders, then applies each part's largest offer.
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
  /// Normals of the vertices the pass moved and of their neighbours (all of them for a mesh without normals).
  void RecalculateNormals(DamageMeshData& m, engine::Mesh& mesh);
  /// Numbers the damage passes (from 1) for the per-vertex marks of DamageMeshData.
  uint32_t mPass = 1;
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
