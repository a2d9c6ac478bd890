// The wheels' ray batch (candidates gathered once, triangle meshes tested
// through the triangles the set keeps) reports exactly the hits of the general
// ray query: the same collider, body and transform, and the same point, normal
// and distance bit for bit, on a rolling, rotated mesh ground with a box, a
// dynamic body, a trigger, a masked layer and an excluded car body on it, while
// the set's kept triangles are reused, taken again and invalidated by a rebuild.
#include <cmath>
#include <memory>
#include <initializer_list>
#include <string>

#include "PhysicsFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/WheelRays.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr int cMaskedLayer = 8;

/// Rolling ground: n x n cells over `size` metres, heights a sum of waves (m).
std::shared_ptr<PhysicsMeshSource> Hills(int n, float size, float amplitude) {
  auto m = std::make_shared<PhysicsMeshSource>();
  m->name = "hills";
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float px = (x / float(n) - 0.5f) * size, pz = (z / float(n) - 0.5f) * size;
      m->positions.emplace_back(px, amplitude * (std::sin(0.7f * px) * std::cos(0.45f * pz) + 0.3f * std::sin(1.9f * pz)), pz);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const uint32_t i = static_cast<uint32_t>(z * (n + 1) + x), r = static_cast<uint32_t>(n + 1);
      m->indices.insert(m->indices.end(), {i, i + r, i + 1, i + 1, i + r, i + r + 1});
    }
  return m;
}

class WheelRaysTest : public PhysicsTest {
 protected:
  MeshCollider* ground = nullptr;
  RigidBody* car = nullptr;
  RigidBody* crate = nullptr;
  WheelRays rays;

  void SetUp() override {
    SceneObject& g = Object("Ground", Vector3(3, -0.5f, -2));
    g.GetTransform().SetRotation(math::Euler(Vector3(2, 30, -1)));
    ground = &g.AddComponent<MeshCollider>();
    ground->SetMesh(Hills(48, 60.0f, 0.4f));
    StaticBox("Kerb", Vector3(6, 0.2f, 0), Vector3(2, 1, 2));
    StaticBox("Gate", Vector3(-6, 0.5f, 0), Vector3(2, 3, 2)).SetTrigger(true);
    StaticBox("Masked", Vector3(0, 0.3f, 6), Vector3(2, 0.5f, 2)).Owner().SetLayer(cMaskedLayer);
    crate = &DynamicBox("Crate", Vector3(-3, 1.5f, -6), Vector3(1, 1, 1), 20.0f);
    SceneObject& body = Object("Car", Vector3(0, 1.5f, -12));
    body.AddComponent<BoxCollider>().SetSize(Vector3(1.8f, 0.6f, 4));
    car = &body.AddComponent<RigidBody>();
    car->SetKinematic(true);
    rt.RunFrames(40, 0.02f);  // the crate settles on the ground
  }

  struct Ray {
    Vector3 origin, dir;
    float length;
    LayerMask mask;
  };
  /// The general query and the batch, gathered once for the box of all `set`'s rays.
  void ExpectSame(std::initializer_list<Ray> set, const std::string& where, float keep = 0.5f) {
    Vector3 lo(1e9f), hi(-1e9f);
    for (const Ray& r : set) {
      const Vector3 end = r.origin + glm::normalize(r.dir) * r.length;
      lo = glm::min(lo, glm::min(r.origin, end));
      hi = glm::max(hi, glm::max(r.origin, end));
    }
    rays.Gather(world, lo, hi, car);
    for (const Ray& r : set) {
      RaycastHit general, batch;
      const bool g = world.Raycast(r.origin, r.dir, general, r.length, r.mask, TriggerQuery::Ignore, car);
      const bool b = rays.Raycast(r.origin, r.dir, r.length, r.mask, keep, batch);
      ASSERT_EQ(g, b) << where;
      if (!g) continue;
      EXPECT_EQ(general.collider, batch.collider) << where;
      EXPECT_EQ(general.rigidBody, batch.rigidBody) << where;
      EXPECT_EQ(general.transform, batch.transform) << where;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(general.point[k], batch.point[k]) << where;
        EXPECT_EQ(general.normal[k], batch.normal[k]) << where;
      }
      EXPECT_EQ(general.distance, batch.distance) << where;
    }
  }
  std::string HitName(const Vector3& origin, const Vector3& dir, float length, LayerMask mask) {
    RaycastHit hit;
    return world.Raycast(origin, dir, hit, length, mask, TriggerQuery::Ignore, car) ? hit.collider->Owner().Name() : "";
  }
};

TEST_F(WheelRaysTest, ReportsTheGeneralQuerysHitsRayForRay) {
  struct Case {
    const char* what;
    Vector3 origin, dir;
    float length;
    LayerMask mask;
    const char* expect;  ///< The collider both must report ("" for none).
  };
  const LayerMask all = LayerMask::All();
  const LayerMask noMasked{~(1u << cMaskedLayer)};
  const Case cases[] = {
      {"mesh ground", Vector3(1.3f, 2, 2.7f), Vector3(0, -1, 0), 5, all, "Ground"},
      {"slanted over many triangles", Vector3(-10, 3, 9), Vector3(0.8f, -0.5f, -0.3f), 20, all, "Ground"},
      {"box on the mesh", Vector3(6.2f, 2, 0.3f), Vector3(0, -1, 0), 5, all, "Kerb"},
      {"dynamic body on the mesh", Vector3(-3, 3, -6), Vector3(0, -1, 0), 5, all, "Crate"},
      {"missing short of the ground", Vector3(12, 3, 12), Vector3(0, -1, 0), 1, all, ""},
      {"from inside a box: the mesh below", Vector3(6, 0.3f, 0), Vector3(0, -1, 0), 3, all, "Ground"},
      {"through a trigger", Vector3(-6, 2.5f, 0), Vector3(0, -1, 0), 5, all, "Ground"},
      {"masked layer left out", Vector3(0, 2, 6), Vector3(0, -1, 0), 5, noMasked, "Ground"},
      {"masked layer wanted", Vector3(0, 2, 6), Vector3(0, -1, 0), 5, all, "Masked"},
      {"from inside the excluded car", Vector3(0.5f, 1.5f, -11), Vector3(0, -1, 0), 4, all, "Ground"},
      {"upwards from under the mesh", Vector3(2, -3, 2), Vector3(0, 1, 0), 5, all, "Ground"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitName(c.origin, c.dir, c.length, c.mask), c.expect) << c.what;
    ExpectSame({{c.origin, c.dir, c.length, c.mask}}, c.what);
  }
}

TEST_F(WheelRaysTest, ARollingSetKeepsReportingTheSameHitsAcrossStepsAndARebuild) {
  // A two-wheel set rolls in a circle over the hills, gathered once per step,
  // its rays crossing triangle edges, the kerb and the crate; halfway the
  // ground's mesh is rebuilt higher, so triangles kept from the old mesh would
  // answer wrongly.
  uint64_t walks = 0;
  for (int step = 0; step < 400; ++step) {
    if (step == 200) {
      ground->SetMesh(Hills(40, 60.0f, 0.9f));
      walks = rays.TreeWalks();
    }
    const float a = 0.013f * step;
    const Vector3 centre(5.5f * std::cos(a), 1.8f, 5.5f * std::sin(a) - 3.0f);
    const Vector3 axle(1.6f * std::cos(a), 0, 1.6f * std::sin(a));
    const Vector3 down(0.02f, -1, 0.01f);
    ExpectSame({{centre - axle, down, 3.0f, LayerMask::All()}, {centre + axle, down, 3.0f, LayerMask::All()}},
               "step " + std::to_string(step), 0.6f);
    rt.RunFrames(1, 0.02f);
  }
  EXPECT_GT(rays.TreeWalks(), walks) << "the rebuilt mesh's triangles were taken afresh";
  EXPECT_LT(rays.TreeWalks(), 200u) << "kept triangles served most rays";
}

}  // namespace
