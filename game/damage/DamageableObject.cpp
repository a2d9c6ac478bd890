#include "game/damage/DamageableObject.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "game/core/ActionExtentions.h"

namespace Rovan {

using engine::Vector3;

ISharedMeshSource* DamageableObject::MeshComponent() {
  if (ISharedMeshSource* cached = mMeshComponent.Live()) return cached;
  ISharedMeshSource* found = GetComponent<ISharedMeshSource>();
  mMeshComponent.Reset(found);
  return found;
}

void DamageableObject::OnCreate() {
  InitDamageObject();
  mLocalCenterPoint = CalculateLocalCenterPoint();
}

void DamageableObject::InitDamageObject() {
  if (mIsInited) return;
  mIsInited = true;
  mInitHealth = Health;
  mHealthPercent = 1.0f;
}

Vector3 DamageableObject::CalculateLocalCenterPoint() {
  if (mLocalCenterPointIsCalculated) return mLocalCenterPoint;
  mLocalCenterPointIsCalculated = true;
  Vector3 centre(0.0f);
  if (ISharedMeshSource* mesh = MeshComponent()) {
    const std::shared_ptr<const engine::MeshData> shared = mesh->SharedMesh();
    if (shared && shared->VertexCount() > 0) {
      // Summed in double: car body meshes have tens of thousands of vertices.
      double sx = 0.0, sy = 0.0, sz = 0.0;
      for (const Vector3& p : shared->Positions()) {
        sx += p.x;
        sy += p.y;
        sz += p.z;
      }
      const double n = static_cast<double>(shared->VertexCount());
      centre = Vector3(static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n));
    }
  }
  // Stored here as well as by the creation call, so a caller that measures
  // before the creation call does not leave the centre at the origin.
  mLocalCenterPoint = centre;
  return centre;
}

float DamageableObject::GetClampedDamage(float damage) const {
  if (!(damage > 0.0f)) return 0.0f;  // negative damage never heals; NaN is no damage
  return damage < MaxDamage ? damage : (MaxDamage > 0.0f ? MaxDamage : 0.0f);
}

void DamageableObject::UpdateHealthPercent() {
  // A part whose Health was authored after initialisation has no reference health.
  mHealthPercent = mInitHealth > 0.0f ? engine::math::Clamp01(Health / mInitHealth) : (Health > 0.0f ? 1.0f : 0.0f);
}

void DamageableObject::SetDamage(float damage) {
  damage = GetClampedDamage(damage);
  if (Health <= 0.0f) return;
  Health -= damage;
  UpdateHealthPercent();
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
  if (Health <= 0.0f) Die();
}

void DamageableObject::Kill() {
  if (Health <= 0.0f) return;
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
  // A change listener that itself dealt the fatal damage has already run the death.
  if (Health <= 0.0f) return;
  mHealthPercent = 0.0f;
  Health = 0.0f;
  Die();
}

void DamageableObject::Die() {
  ActionExtentions::SafeInvoke(OnDeathAction);
  DoDeath();
}

void DamageableObject::DoDeath() {}

}  // namespace Rovan
