// The damage pass of VehicleDamageController: what one queued record does to
// the vehicle (dents on the Verts copies, part damage offers, pushes), and the
// commit at the end of a pass.
//
// For a record with force F (clamped to MaxCollisionMagnitude), unit u,
// surface normal n and impact point x:
//   K = clamp01(n . u) x (u . c + 1) x 0.3, c the unit direction from x to the
//       vehicle's centre: 0.6 for a hit along the normal through the centre,
//       0 for one aimed away from it or against the normal; K <= 0.02 does nothing;
//   H = |F| x DamageFactor x MassFactor, the hit;
//   r = MaxDeformRadiusInMaxMag x H / MaxCollisionMagnitude, the reach;
//   D = DamageFactor x K x 0.01, the dent scale;
//   weight(s) = DamageDistanceCurve(s / r^2) for a squared distance s < r^2.
// A vertex moves by F x D x DeformMultiplier x weight x noise (noise in
// 0.5..1.5); a part is offered H x weight x K x DamageMultiplier.
#include <cmath>

#include "engine/core/Noise.h"
#include "engine/core/Transform.h"
#include "game/core/ActionExtentions.h"
#include "game/damage/VehicleDamageController.h"

namespace Rovan {

using engine::Vector3;

namespace {

/// Records below this intensity leave no trace.
constexpr float cMinIntensity = 0.02f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const DamageData& d) {
  return Finite(d.DamagePoint) && Finite(d.DamageForce) && Finite(d.SurfaceNormal) && std::isfinite(d.MassFactor) &&
         std::isfinite(d.DamageMultiplier);
}

Vector3 UnitOrZero(const Vector3& v) {
  const float length = glm::length(v);
  return length > 0.0f ? v / length : Vector3(0.0f);
}

}  // namespace

void VehicleDamageController::ApplyDamage(const DamageData& d) {
  // A record with a NaN or infinite value (a broken contact report, or a
  // caller of AddDamageToQueue) would spread NaN through every vertex in reach.
  if (!Finite(d)) return;
  const Vector3 force = engine::math::ClampMagnitude(d.DamageForce, MaxCollisionMagnitude);
  const Vector3 u = UnitOrZero(force);
  const float alignment = engine::math::Clamp01(glm::dot(d.SurfaceNormal, u));
  const Vector3 toCentre = UnitOrZero(CenterPoint() - d.DamagePoint);
  const float intensity = alignment * (glm::dot(u, toCentre) + 1.0f) * 0.3f;
  if (!(intensity > cMinIntensity)) return;

  const float hit = glm::length(force) * DamageFactor * d.MassFactor;
  const float radius = MaxCollisionMagnitude > 0.0f ? MaxDeformRadiusInMaxMag * hit / MaxCollisionMagnitude : 0.0f;
  const float radiusSq = radius * radius;
  const float dent = DamageFactor * intensity * 0.01f;
  // Only called for s < radiusSq, so radiusSq > 0 there.
  auto falloff = [&](float s) { return DamageDistanceCurve.Evaluate(s / radiusSq); };
  const float noiseSize = static_cast<float>(NoiseSize);

  for (DamageMeshData& m : mDamageableMeshes) {
    const engine::Transform* t = m.Transform.Live();
    if (!t) continue;
    const Vector3 p = t->InverseTransformPoint(d.DamagePoint);
    // Quick rejection with a box of edge r (half-extent r/2) around the impact.
    if (!engine::Bounds(p, Vector3(radius)).Intersects(m.LocalBounds)) continue;
    const Vector3 push = t->InverseTransformDirection(force) * dent;
    const float weight = DeformMultiplier;
    if (!m.Owned()) {
      // Copy on the first dent: only when a shared vertex is within reach.
      bool reached = false;
      for (const Vector3& v : m.Positions()) {
        const Vector3 delta = v - p;
        if (glm::dot(delta, delta) < radiusSq) {
          reached = true;
          break;
        }
      }
      if (!reached) continue;
      MakeOwnCopy(m);
      if (!m.Owned()) continue;
    }
    bool moved = false;
    const bool track = !m.MovedPass.empty();
    for (size_t i = 0; i < m.Verts.size(); ++i) {
      Vector3& v = m.Verts[i];
      const Vector3 delta = v - p;
      const float s = glm::dot(delta, delta);
      if (!(s < radiusSq)) continue;
      const float noise = UseNoise ? engine::math::PerlinNoise(noiseSize * v.x, noiseSize * v.y) + 0.5f : 1.0f;
      v += push * (weight * falloff(s) * noise);
      moved = true;
      if (track && m.MovedPass[i] != mPass) {
        m.MovedPass[i] = mPass;
        m.Moved.push_back(static_cast<uint32_t>(i));
      }
    }
    m.Damaged = m.Damaged || moved;
  }

  for (DamageableObjectData& record : mDamageableObjects) {
    const DamageableObject* part = record.DamageableObject.Live();
    if (!part || part->IsDead()) continue;
    const Vector3 q = part->GetTransform().TransformPoint(part->LocalCenterPoint());
    const Vector3 delta = q - d.DamagePoint;
    const float s = glm::dot(delta, delta);
    if (s < radiusSq) record.TrySetMaxDamage(hit * falloff(s) * intensity * d.DamageMultiplier);
  }

  for (const engine::Ref<MoveableDO>& ref : mMoveObjects) {
    MoveableDO* part = ref.Live();
    if (!part || part->IsDead()) continue;
    const engine::Transform& t = part->GetTransform();
    const Vector3 q = t.TransformPoint(part->LocalCenterPoint());
    const Vector3 delta = q - d.DamagePoint;
    const float s = glm::dot(delta, delta);
    if (s < radiusSq) part->MoveObject(t.InverseTransformDirection(force) * (dent * falloff(s) * DeformMultiplier));
  }

  // Panels: one force per check point within reach; the points are in panel
  // space, the reach is the world radius.
  const float panelForce = hit * intensity;
  for (const engine::Ref<DetachableObject>& ref : mDetachableObjects) {
    DetachableObject* panel = ref.Live();
    if (!panel) continue;
    const Vector3 p = panel->GetTransform().InverseTransformPoint(d.DamagePoint);
    for (const Vector3& point : panel->DamageCheckPoints) {
      const Vector3 delta = point - p;
      const float s = glm::dot(delta, delta);
      if (s < radiusSq) panel->SetDamageForce(panelForce * falloff(s));
    }
  }

  ActionExtentions::SafeInvoke(OnDamageAction, d);
}

void VehicleDamageController::RecalculateNormals(DamageMeshData& m, engine::Mesh& mesh) {
  engine::MeshData& data = mesh.EditData();
  const size_t n = m.Verts.size();
  if (!mesh.IsReadable() || data.Normals().size() != n || !m.Adjacency || m.Adjacency->first.size() != n + 1 ||
      m.AffectedPass.size() != n) {
    mesh.RecalculateNormals();
    return;
  }
  // A moved vertex changes the faces of its triangles, and those faces enter
  // the normals of all three of their corners: exactly those are recomputed.
  const auto indices = data.Indices();
  m.Affected.clear();
  const engine::MeshData::VertexTriangles& adjacency = *m.Adjacency;
  for (const uint32_t v : m.Moved) {
    for (uint32_t i = adjacency.first[v]; i < adjacency.first[v + 1]; ++i) {
      const uint32_t t = adjacency.triangles[i];
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t u = indices[t + k];
        if (m.AffectedPass[u] == mPass) continue;
        m.AffectedPass[u] = mPass;
        m.Affected.push_back(u);
      }
    }
  }
  data.RecalculateNormals(m.Affected, adjacency);
}

void VehicleDamageController::FinalizeDamage() {
  for (DamageMeshData& m : mDamageableMeshes) {
    if (!m.Damaged) continue;
    if (engine::Mesh* mesh = m.Mesh.Live()) {
      mesh->SetVertices(m.Verts);
      if (CalculateNormals) RecalculateNormals(m, *mesh);
      mesh->RecalculateBounds();
      m.LocalBounds = mesh->Bounds();
    } else {
      m.LocalBounds = VertexBounds(m.Verts);
    }
    engine::MeshCollider* collider = m.Collider.Live();
    if (collider && m.ColliderMesh) {
      // Same vertex count: the copy reuses its storage. The new version makes
      // the collider rebuild its shape from the dented vertices; a collider-only
      // mesh switches from the shared mesh to the vehicle's own copy here.
      m.ColliderMesh->positions.assign(m.Verts.begin(), m.Verts.end());
      ++m.ColliderMesh->version;
      collider->SetMesh(m.ColliderMesh);
    }
    m.Damaged = false;
    m.Moved.clear();
  }
  ++mPass;
  for (DamageableObjectData& record : mDamageableObjects) record.ApplyDamage();
}

}  // namespace Rovan
