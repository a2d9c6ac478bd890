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
#include <algorithm>
#include <cmath>
#include <limits>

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

/// An upper bound of |curve(t)| for t in [0, 1]: on a Hermite segment the
/// basis h00, h01 lie in [0, 1] and |h10|, |h11| <= 4/27, so the value is at
/// most |v0| + |v1| + (|m0| + |m1|) dt x 4/27 (0.15 here); a step holds v0,
/// and outside the keys the curve holds its end values.
float CurveBound(const engine::AnimationCurve& curve) {
  const auto& keys = curve.Keys();
  float bound = 0.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    bound = std::max(bound, std::fabs(keys[i].value));
    if (i + 1 == keys.size()) break;
    const engine::Keyframe& k0 = keys[i];
    const engine::Keyframe& k1 = keys[i + 1];
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) continue;
    const float dt = k1.time - k0.time;
    bound = std::max(bound, std::fabs(k0.value) + std::fabs(k1.value) +
                                0.15f * (std::fabs(k0.outTangent) + std::fabs(k1.inTangent)) * std::fabs(dt));
  }
  return std::isfinite(bound) ? bound : std::numeric_limits<float>::max();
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

  // The dent of each mesh is queued in the mesh's space as it is now. The
  // reach test needs the mesh's bounds as they will be after the dents still
  // waiting before it; it is made when the work starts. Here a mesh is only
  // dropped when even its bounds grown by the most those waiting dents can
  // move a vertex stay out of reach (exactly today's test when none wait).
  const float kMax = UseNoise ? 1.5f : 1.0f;  // the noise factor lies in 0.5..1.5
  const float fMax = CurveBound(DamageDistanceCurve);
  for (size_t i = 0; i < mDamageableMeshes.size(); ++i) {
    DamageMeshData& m = mDamageableMeshes[i];
    const engine::Transform* t = m.Transform.Live();
    if (!t) continue;
    DentWork w;
    w.point = t->InverseTransformPoint(d.DamagePoint);
    // Quick rejection with a box of edge r (half-extent r/2) around the impact.
    engine::Bounds box = m.LocalBounds;
    if (m.WaitingReach > 0.0) box.SetExtents(box.Extents() + Vector3(static_cast<float>(m.WaitingReach * 1.001 + 1e-4)));
    if (!engine::Bounds(w.point, Vector3(radius)).Intersects(box)) continue;
    w.push = t->InverseTransformDirection(force) * dent;
    w.radius = radius;
    w.radiusSq = radiusSq;
    w.weight = DeformMultiplier;
    w.noiseSize = noiseSize;
    w.noise = UseNoise;
    w.reach = glm::length(w.push) * std::fabs(w.weight) * fMax * kMax;
    // A bound that is not finite (a curve with huge slopes) keeps every later mesh.
    if (!std::isfinite(w.reach)) w.reach = std::numeric_limits<float>::max();
    w.mesh = static_cast<uint32_t>(i);
    w.pass = mPass;
    w.step = mStep;
    m.WaitingReach += w.reach;
    mDents.push_back(w);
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
        if (m.AffectedPass[u] == mCommit) continue;
        m.AffectedPass[u] = mCommit;
        m.Affected.push_back(u);
      }
    }
  }
  data.RecalculateNormals(m.Affected, adjacency);
}

void VehicleDamageController::RunDents() {
  const bool limited = MaxDentWorkPerStep > 0;
  while (mDentHead < mDents.size()) {
    DentWork& w = mDents[mDentHead];
    const bool overdue = w.step + cMaxDentSteps <= mStep;
    if (limited && !overdue && mBudgetLeft <= 0) break;
    if (w.pass != mOpenPass) {
      // The earlier pass is done: its meshes' bounds become the reach test's.
      CommitMeshes();
      ClosePass();
      mOpenPass = w.pass;
    }
    DamageMeshData& m = mDamageableMeshes[w.mesh];
    long budget = limited && !overdue ? mBudgetLeft : std::numeric_limits<long>::max();
    if (!w.started) {
      w.started = true;
      if (!engine::Bounds(w.point, Vector3(w.radius)).Intersects(m.LocalBounds)) {
        m.DoneReach += w.reach;
        ++mDentHead;
        continue;
      }
      if (!m.Owned()) {
        // Copy on the first dent: only when a shared vertex is within reach.
        bool reached = false;
        for (const Vector3& v : m.Positions()) {
          const Vector3 delta = v - w.point;
          if (glm::dot(delta, delta) < w.radiusSq) {
            reached = true;
            break;
          }
        }
        if (reached) MakeOwnCopy(m);
        if (!m.Owned()) {
          m.DoneReach += w.reach;
          ++mDentHead;
          continue;
        }
        budget -= static_cast<long>(m.Verts.size()) * cCopyVertexCost;
      }
    }
    const float radiusSq = w.radiusSq;
    // Only called for s < radiusSq, so radiusSq > 0 there.
    auto falloff = [&](float s) { return DamageDistanceCurve.Evaluate(s / radiusSq); };
    const Vector3 p = w.point, push = w.push;
    const float weight = w.weight, noiseSize = w.noiseSize;
    const bool noise = w.noise;
    const bool track = !m.MovedPass.empty();
    bool moved = false;
    size_t i = w.next;
    const size_t n = m.Verts.size();
    for (; i < n && budget > 0; ++i) {
      --budget;
      Vector3& v = m.Verts[i];
      const Vector3 delta = v - p;
      const float s = glm::dot(delta, delta);
      if (!(s < radiusSq)) continue;
      const float k = noise ? engine::math::PerlinNoise(noiseSize * v.x, noiseSize * v.y) + 0.5f : 1.0f;
      v += push * (weight * falloff(s) * k);
      moved = true;
      budget -= cMovedVertexCost;
      if (track && m.MovedPass[i] != mCommit) {
        m.MovedPass[i] = mCommit;
        m.Moved.push_back(static_cast<uint32_t>(i));
      }
    }
    m.Damaged = m.Damaged || moved;
    m.PassDamaged = m.PassDamaged || moved;
    if (limited && !overdue) mBudgetLeft = budget;
    if (i < n) {
      w.next = static_cast<uint32_t>(i);
      continue;  // out of budget: the loop stops at the top (or goes on if overdue)
    }
    m.DoneReach += w.reach;
    ++mDentHead;
  }
  CommitMeshes();
  if (mDentHead == mDents.size()) {
    ClosePass();
    mDents.clear();
    mDentHead = 0;
    for (DamageMeshData& m : mDamageableMeshes) m.WaitingReach = 0.0;  // no rounding left over
  }
}

void VehicleDamageController::CommitMeshes() {
  for (DamageMeshData& m : mDamageableMeshes) {
    if (!m.Damaged) continue;
    if (engine::Mesh* mesh = m.Mesh.Live()) {
      if (m.MovedPass.size() == m.Verts.size() && mesh->IsReadable() && mesh->VertexCount() == m.Verts.size()) {
        // The instance holds Verts as of the last commit: only the moved
        // vertices change, and the box grows to take them in (the exact box
        // is taken when the pass is done).
        engine::MeshData& data = mesh->EditData();
        const std::span<Vector3> positions = data.EditPositions();
        engine::Bounds box = data.Bounds();
        Vector3 lo = box.Min(), hi = box.Max();
        for (const uint32_t i : m.Moved) {
          positions[i] = m.Verts[i];
          lo = glm::min(lo, m.Verts[i]);
          hi = glm::max(hi, m.Verts[i]);
        }
        data.SetBounds(engine::Bounds::FromMinMax(lo, hi));
        data.MarkDirty();
      } else {
        mesh->SetVertices(m.Verts);
        mesh->RecalculateBounds();
      }
      if (CalculateNormals) RecalculateNormals(m, *mesh);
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
  ++mCommit;
}

void VehicleDamageController::ClosePass() {
  for (DamageMeshData& m : mDamageableMeshes) {
    m.WaitingReach -= m.DoneReach;
    m.DoneReach = 0.0;
    if (!m.PassDamaged) continue;
    if (engine::Mesh* mesh = m.Mesh.Live()) {
      mesh->RecalculateBounds();
      m.LocalBounds = mesh->Bounds();
    } else {
      m.LocalBounds = VertexBounds(m.Verts);
    }
    m.PassDamaged = false;
  }
}

void VehicleDamageController::FinalizeDamage() {
  ++mPass;
  for (DamageableObjectData& record : mDamageableObjects) record.ApplyDamage();
  RunDents();
}

}  // namespace Rovan
