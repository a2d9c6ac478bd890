#include "game/damage/VehicleDamageController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace Rovan {

using engine::Vector3;

namespace {

/// Scale from the solver's impulse (N s) to the strength scale of relative speeds.
constexpr float cImpulseScale = 0.001f;
/// Bodies above this share of the vehicle's mass count fully.
constexpr float cFullMassRatio = 0.1f;

// Matches by address, so a different object with equal contents does not count as listed.
bool Listed(const auto& list, const auto* item) {
  for (const auto& ref : list)
    if (ref.Get() == item) return true;
  return false;
}

}  // namespace

// Without a live transform the local point is returned unchanged.
Vector3 VehicleDamageController::CenterPoint() const {
  const engine::Transform* tr = TR();
  return tr ? tr->TransformPoint(mLocalCenterPoint) : mLocalCenterPoint;
}

// The walk starts at the parent, so a listed object keeps its own mesh and collider while
// everything beneath it is skipped.
bool VehicleDamageController::BelowIgnoredObject(const engine::SceneObject& o) const {
  for (const engine::Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
    if (Listed(IgnoreFindInChildsMeshesAndColliders, &t->Owner())) return true;
  return false;
}

void VehicleDamageController::OnStart() {
  mTR.Reset(&GetTransform());
  mRB.Reset(GetComponent<engine::RigidBody>());
  CollectMeshes();

  mMoveObjects.clear();
  for (MoveableDO* part : GetComponentsInChildren<MoveableDO>(engine::Inactive::Include)) mMoveObjects.emplace_back(part);
  mDetachableObjects.clear();
  for (DetachableObject* panel : GetComponentsInChildren<DetachableObject>()) mDetachableObjects.emplace_back(panel);
  mDamageableObjects.clear();
  for (DamageableObject* part : GetComponentsInChildren<DamageableObject>())
    mDamageableObjects.emplace_back(engine::Ref<DamageableObject>(part));

  // Mean of all deformable vertices, each offset by its object's local
  // position (rotation and scale ignored): the vehicle-space centre when the
  // mesh objects are direct children of the vehicle.
  double sx = 0.0, sy = 0.0, sz = 0.0;
  size_t count = 0;
  for (const DamageMeshData& m : mDamageableMeshes) {
    const Vector3 offset = m.Transform ? m.Transform->LocalPosition() : Vector3(0.0f);
    const auto positions = m.Positions();
    for (const Vector3& v : positions) {
      sx += v.x + offset.x;
      sy += v.y + offset.y;
      sz += v.z + offset.z;
    }
    count += positions.size();
  }
  mLocalCenterPoint = count ? Vector3(static_cast<float>(sx / static_cast<double>(count)),
                                      static_cast<float>(sy / static_cast<double>(count)),
                                      static_cast<float>(sz / static_cast<double>(count)))
                            : Vector3(0.0f);

  // The intake adds at most one collision's contacts beyond the bound.
  mDamageQueue.Reserve(static_cast<size_t>(std::max(0, MaxDamageQueueCount)) +
                       static_cast<size_t>(std::max(1, MaxContactPoints)) + 1);
  mBudgetLeft = MaxDentWorkPerStep;
  mStarted = true;
}

void VehicleDamageController::CollectMeshes() {
  mDamageableMeshes.clear();
  for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>()) {
    if (Listed(IgnoreDeformMeshes, filter) || BelowIgnoredObject(filter->Owner())) continue;
    if (!filter->SharedMesh()) continue;  // nothing assigned: nothing to dent
    const engine::Mesh* shared = filter->SharedMesh();
    if (!shared->IsReadable() || shared->VertexCount() == 0) continue;
    DamageMeshData m;
    m.Transform.Reset(&filter->GetTransform());
    m.Filter.Reset(filter);
    m.SharedData = shared->Data();
    m.Adjacency = m.SharedData->SharedVertexTriangles();
    m.LocalBounds = VertexBounds(m.Positions());
    if (engine::MeshCollider* collider = filter->GetComponent<engine::MeshCollider>();
        collider && !Listed(IgnoreDeformColliders, collider)) {
      m.Collider.Reset(collider);
      // The collider must collide with the visual's vertices from the start.
      // One already built from the same positions keeps its shared mesh until
      // the first dent; any other is given the vehicle's copy now (as one
      // without a mesh of its own has nothing to collide with).
      const std::shared_ptr<const engine::PhysicsMeshSource>& current = collider->Mesh();
      const auto visual = m.Positions();
      const bool same = current && std::equal(current->positions.begin(), current->positions.end(), visual.begin(),
                                              visual.end());
      if (!same) {
        MakeOwnCopy(m);
        if (m.ColliderMesh) collider->SetMesh(m.ColliderMesh);
      }
    }
    mDamageableMeshes.push_back(std::move(m));
  }
  if (mDamageableMeshes.empty()) engine::Log::Error(cNoMeshesError);

  const size_t visualCount = mDamageableMeshes.size();
  for (engine::MeshCollider* collider : GetComponentsInChildren<engine::MeshCollider>()) {
    if (Listed(IgnoreDeformColliders, collider) || BelowIgnoredObject(collider->Owner())) continue;
    const std::shared_ptr<const engine::PhysicsMeshSource>& shared = collider->Mesh();
    if (!shared || shared->positions.empty()) continue;
    bool taken = false;
    for (size_t i = 0; i < visualCount; ++i) taken = taken || mDamageableMeshes[i].Collider.Get() == collider;
    if (taken) continue;
    // The collider keeps the shared mesh until its first dented commit.
    DamageMeshData m;
    m.Transform.Reset(&collider->GetTransform());
    m.Collider.Reset(collider);
    m.SharedCollider = shared;
    m.LocalBounds = VertexBounds(m.Positions());
    mDamageableMeshes.push_back(std::move(m));
  }
}

void VehicleDamageController::MakeOwnCopy(DamageMeshData& m) {
  if (m.Owned()) return;
  if (m.SharedCollider) {
    // Collider-only: the copy reaches the collider at this pass's commit.
    m.ColliderMesh = std::make_shared<engine::PhysicsMeshSource>(*m.SharedCollider);
    m.Verts = m.SharedCollider->positions;
    m.SharedCollider.reset();
    return;
  }
  engine::MeshFilter* filter = m.Filter.Live();
  if (!filter || !m.SharedData) return;
  engine::Mesh* instance = filter->GetMesh();
  m.Mesh.Reset(instance);
  const auto data = instance->Data();
  m.Verts.assign(data->Positions().begin(), data->Positions().end());
  // The instance shares the template's table; a mesh edited since start-up has its own.
  m.Adjacency = data->SharedVertexTriangles();
  m.Moved.reserve(m.Verts.size());
  m.Affected.reserve(m.Verts.size());
  m.MovedPass.assign(m.Verts.size(), 0);
  m.AffectedPass.assign(m.Verts.size(), 0);
  if (m.Collider) {
    auto source = std::make_shared<engine::PhysicsMeshSource>();
    source->name = instance->Name();
    source->positions = m.Verts;
    source->indices.assign(data->Indices().begin(), data->Indices().end());
    source->version = instance->Version();
    m.ColliderMesh = std::move(source);
  }
  m.SharedData.reset();
}

void VehicleDamageController::OnFixedStep() {
  ++mStep;
  // Work that keeps arriving faster than one budget a step is not left to
  // pile up until it is overdue: past half the steps it may take, the budget
  // grows by half of itself with every step the oldest work has waited.
  const uint32_t age = DentsPending() ? mStep - mDents[mDentHead].step : 0;
  const uint32_t half = cMaxDentSteps / 2;
  mBudgetLeft = static_cast<long>(MaxDentWorkPerStep) * (2 + (age > half ? age - half : 0)) / 2;
  DamagePass();
}

void VehicleDamageController::OnCollisionEnter(const engine::Collision& collision) { CheckCollision(collision, false); }

void VehicleDamageController::OnCollisionStay(const engine::Collision& collision) { CheckCollision(collision, true); }

void VehicleDamageController::CheckCollision(const engine::Collision& collision, bool isStay) {
  // Before start-up there is no body to weigh against and nothing to dent.
  if (!mStarted) return;
  if (static_cast<int>(mDamageQueue.Count()) > MaxDamageQueueCount) return;

  Vector3 force(0.0f), normal(0.0f);
  const int contacts = std::min(collision.ContactCount(), MaxContactPoints);
  const float impulse = std::clamp(glm::length(collision.impulse) * cImpulseScale, 0.0f, MaxImpulseMagnitude);
  const float speed = glm::length(collision.relativeVelocity);

  float massFactor = 1.0f;
  const engine::RigidBody* own = RB();
  if (collision.rigidBody && !collision.rigidBody->IsKinematic() && own && own->Mass() > 0.0f) {
    const float ratio = engine::math::Clamp01(collision.rigidBody->Mass() / own->Mass());
    if (ratio <= cFullMassRatio) massFactor = std::sqrt(ratio);
  }

  const float strength = std::max(speed, isStay ? impulse : 0.0f);
  // Written so that a NaN strength (a broken contact report) is ignored too.
  if (!(strength * DamageFactor > 1.0f)) return;

  if (isStay && impulse > speed) {
    force = engine::math::ClampMagnitude(collision.impulse * cImpulseScale, MaxImpulseMagnitude);
    const float length = glm::length(collision.impulse);
    normal = length > 0.0f ? collision.impulse / length : Vector3(0.0f);
  }
  const Vector3 centre = CenterPoint();
  for (int i = 0; i < contacts; ++i) {
    const engine::ContactPoint& contact = collision.Contact(i);
    DamageData data;
    data.DamagePoint = contact.point;
    if (!isStay) {
      force = collision.relativeVelocity;
      normal = contact.normal;
    } else if (speed > impulse) {
      force = collision.relativeVelocity;
      normal = contact.normal;
    }
    data.DamageForce = force;
    data.SurfaceNormal = normal;
    // A continuing contact's force must push into the vehicle, not out of it.
    if (isStay && glm::dot(force, contact.point - centre) > 0.0f) {
      data.DamageForce = -force;
      data.SurfaceNormal = -normal;
    }
    data.MassFactor = massFactor;
    data.DamageMultiplier = 1.0f / static_cast<float>(contacts);
    mDamageQueue.Enqueue(data);
    if (EnableLogAndGizmo || sKeepDebugRecords) WriteGizmo(data.DamagePoint, data.SurfaceNormal, data.DamageForce);
  }
  if (EnableLogAndGizmo) {
    if (isStay && impulse >= speed) engine::Log::Info("impuls {0}", impulse);
    else engine::Log::Info("relativeVelocity {0}", speed);
  }
  if (!isStay) DamagePass();
}

void VehicleDamageController::WriteGizmo(const Vector3& point, const Vector3& normal, const Vector3& force) {
  // Advanced before writing, so the index names the newest record and the oldest is overwritten
  // once the ring is full.
  mCurrentGizmoIndex = (mCurrentGizmoIndex + 1) % cGizmoCount;
  mGizmosData[mCurrentGizmoIndex] = GizmoData{point, normal, force};
}

// Skips the strength test and queue limit that collisions go through; the record waits for the
// next pass.
void VehicleDamageController::AddDamageToQueue(const DamageData& data) { mDamageQueue.Enqueue(data); }

void VehicleDamageController::DamagePass() {
  if (mDamageQueue.Empty()) {
    if (DentsPending()) RunDents();
    return;
  }
  // At least one record per pass, so a controller authored with no contact
  // points still drains what AddDamageToQueue put in.
  const int batch = std::max(1, MaxContactPoints);
  if (mDents.capacity() == 0) {
    // Room for the work of eight passes' records on every mesh, made by the
    // first crash (an undamaged car holds none); a longer backlog grows it.
    mDents.reserve(mDamageableMeshes.size() * static_cast<size_t>(batch) * 8);
  }
  for (int i = 0; i < batch && !mDamageQueue.Empty(); ++i) ApplyDamage(mDamageQueue.Dequeue());
  FinalizeDamage();
}

// Copies tuning values only. The ignore lists, collected meshes, parts and queued damage belong to
// this vehicle and stay as they are.
void VehicleDamageController::CopySettings(const VehicleDamageController& otherController) {
  DamageFactor = otherController.DamageFactor;
  MaxCollisionMagnitude = otherController.MaxCollisionMagnitude;
  MaxImpulseMagnitude = otherController.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = otherController.MaxDeformRadiusInMaxMag;
  DeformMultiplier = otherController.DeformMultiplier;
  MaxContactPoints = otherController.MaxContactPoints;
  DamageDistanceCurve = otherController.DamageDistanceCurve;
  UseNoise = otherController.UseNoise;
  NoiseSize = otherController.NoiseSize;
  CalculateNormals = otherController.CalculateNormals;
}

}  // namespace Rovan
