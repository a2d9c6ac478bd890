#pragma once
// The damage tests' fixture: a runtime with the physics, render (null backend)
// and damage types, and a small "vehicle": a kinematic 1 000 kg root with a
// VehicleDamageController, a front panel (an 8 x 8 m grid of 17 x 17 vertices
// in the xy plane, 0.5 m apart) at local z = +1 and a back panel at z = -1, so
// the centre of the deformable geometry is the origin and an impact on the
// front panel aimed along -z runs straight through it. Frames are one fixed
// step (0.02 s) each.
#include <functional>
#include <memory>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshData.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/render/components/RenderSystem.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/GameDamageTypes.h"
#include "game/damage/VehicleDamageController.h"

namespace rovan_test {

inline constexpr float cDamageStep = 0.02f;

/// A record in world space with the given force and normal.
inline Rovan::DamageData Hit(const engine::Vector3& point, const engine::Vector3& force,
                             const engine::Vector3& normal, float multiplier = 1.0f, float mass = 1.0f) {
  Rovan::DamageData d;
  d.DamagePoint = point;
  d.DamageForce = force;
  d.SurfaceNormal = normal;
  d.MassFactor = mass;
  d.DamageMultiplier = multiplier;
  return d;
}


class DamageRigTest : public GameTest {
 protected:
  DamageRigTest() {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    Rovan::RegisterGameDamageTypes();
    engine::RenderSystem::Of(rt);
  }

  /// A grid of n x n vertices spanning size x size in the xy plane (z = 0),
  /// centred on the origin, two triangles per cell. With depth > 0 a second
  /// grid at z = -depth closes it into a slab (for convex colliders).
  static std::shared_ptr<engine::MeshData> Grid(float size, int n, float depth = 0.0f) {
    auto data = std::make_shared<engine::MeshData>("Grid");
    std::vector<engine::Vector3> positions;
    std::vector<uint32_t> indices;
    const int layers = depth > 0.0f ? 2 : 1;
    for (int layer = 0; layer < layers; ++layer) {
      const uint32_t base = static_cast<uint32_t>(positions.size());
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          positions.emplace_back(-0.5f * size + size * static_cast<float>(i) / static_cast<float>(n - 1),
                                 -0.5f * size + size * static_cast<float>(j) / static_cast<float>(n - 1),
                                 layer == 0 ? 0.0f : -depth);
      for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
          const uint32_t a = base + static_cast<uint32_t>(j * n + i), b = a + 1, c = a + static_cast<uint32_t>(n),
                         d = c + 1;
          indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    data->SetPositions(positions);
    data->SetIndices(indices);
    data->RecalculateBounds();
    return data;
  }

  /// An object under parent at local pos showing mesh.
  engine::SceneObject& MeshObject(const std::string& name, engine::SceneObject& parent, const engine::Vector3& pos,
                                  std::shared_ptr<engine::MeshData> mesh) {
    engine::SceneObject& o = Object(name, &parent);
    o.GetTransform().SetLocalPosition(pos);
    auto& asset = rt.Assets().Create<engine::Mesh>(std::move(mesh));
    o.AddComponent<engine::MeshFilter>().SetSharedMesh(&asset);
    return o;
  }

  /// A damageable part (no mesh: its centre is its origin) under parent at local pos.
  template <class T = Rovan::DamageableObject>
  T& Part(const std::string& name, engine::SceneObject& parent, const engine::Vector3& pos, float health = 100.0f) {
    engine::SceneObject& o = Object(name, &parent);
    o.GetTransform().SetLocalPosition(pos);
    T& part = o.AddComponent<T>();
    part.Health = health;
    return part;
  }

  /// The rig (without panels: panels false), inactive until author has run (add parts, change settings), then
  /// started by one frame. Noise is off unless author turns it on.
  Rovan::VehicleDamageController& Rig(const std::function<void(Rovan::VehicleDamageController&)>& author = {},
                                      bool panels = true) {
    // One rig at a time: the previous one (and its subscribers) goes first.
    if (root) {
      rt.Destroy(root);
      Step();
    }
    engine::SceneObject& r = Object("Vehicle");
    r.SetActive(false);
    auto& rb = r.AddComponent<engine::RigidBody>();
    rb.SetMass(1000.0f);
    rb.SetKinematic(true);
    if (panels) {
      front = &MeshObject("Front", r, engine::Vector3(0, 0, 1), Grid(8.0f, 17));
      back = &MeshObject("Back", r, engine::Vector3(0, 0, -1), Grid(8.0f, 17));
    }
    auto& dc = r.AddComponent<Rovan::VehicleDamageController>();
    dc.UseNoise = false;
    if (author) author(dc);
    r.SetActive(true);
    root = &r;
    Step();
    return dc;
  }

  static engine::Mesh& MeshOf(engine::SceneObject& o) { return *o.GetComponent<engine::MeshFilter>()->SharedMesh(); }
  /// Position of vertex (i, j) of a 17 x 17 panel's front grid, in its object space.
  static engine::Vector3 Vertex(engine::SceneObject& o, int i, int j) {
    return MeshOf(o).Data()->Positions()[static_cast<size_t>(j * 17 + i)];
  }

  void Step(int n = 1) { rt.RunFrames(n, cDamageStep); }

  engine::SceneObject* root = nullptr;
  engine::SceneObject* front = nullptr;
  engine::SceneObject* back = nullptr;
};

}  // namespace rovan_test
