// What an applied impact record does to the rig: the dent (depth, fall-off,
// reach, noise), the intensity threshold, the per-mesh bounds test, part
// damage (largest offer once per pass), pushes of movable parts, the mesh
// collider following the dent, and records with broken values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DamageRig.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/damage/MoveableDO.h"

using engine::Vector3;
using Rovan::DamageData;
using Rovan::VehicleDamageController;

namespace rovan_test {
namespace {

/// The front panel's impact point (world): its centre vertex (8, 8).
const Vector3 cImpact(0, 0, 1);
/// A hit straight through the centre along the surface normal: K = 0.6.
DamageData Straight(float force, float multiplier = 1.0f) {
  return Hit(cImpact, Vector3(0, 0, -force), Vector3(0, 0, -1), multiplier);
}

using DeformTest = DamageRigTest;

TEST_F(DeformTest, TheWorkedExampleDentsTheImpactPointAndOffersThePartItsShare) {
  Rovan::DamageableObject* part = nullptr;
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) { part = &Part("Part", c.Owner(), cImpact); });
  std::vector<DamageData> applied;
  dc.OnDamageAction.Add([&](DamageData d) { applied.push_back(d); });
  const uint64_t backVersion = MeshOf(*back).Version();
  // Force 20 along the normal through the centre: K 0.6, H 20, r 1.2, D 0.006.
  dc.AddDamageToQueue(Straight(20.0f, 1.0f / 3.0f));
  Step();
  EXPECT_NEAR(Vertex(*front, 8, 8).z, -20.0f * 0.006f * 0.3f, 1e-6f);  // 0.036 along the force
  EXPECT_EQ(Vertex(*front, 8, 8).x, 0.0f);
  // 0.5 m away: s / r^2 = 0.25 / 1.44 on the linear fall-off.
  EXPECT_NEAR(Vertex(*front, 9, 8).z, -0.036f * (1.0f - 0.25f / 1.44f), 1e-6f);
  EXPECT_EQ(Vertex(*front, 11, 8).z, 0.0f);  // 1.5 m: out of reach
  EXPECT_NEAR(part->Health, 100.0f - 20.0f * 0.6f / 3.0f, 1e-4f);  // offered 4
  EXPECT_EQ(MeshOf(*back).Version(), backVersion);  // not dented: not uploaded
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].DamageForce, Vector3(0, 0, -20));
  EXPECT_FLOAT_EQ(applied[0].DamageMultiplier, 1.0f / 3.0f);
}

TEST_F(DeformTest, TheDentIsDeepestAtTheImpactAndFallsOffToNothingAtTheRadius) {
  // 80 is clamped to 50 first: the same dent, radius MaxDeformRadiusInMaxMag = 3.
  for (const float force : {50.0f, 80.0f}) {
    SCOPED_TRACE(force);
    Rig().AddDamageToQueue(Straight(force));
    Step();
    const float deepest = -Vertex(*front, 8, 8).z;
    EXPECT_NEAR(deepest, 50.0f * 0.006f * 0.3f, 1e-6f);
    float previous = deepest;
    for (int i = 9; i <= 13; ++i) {  // 0.5 .. 2.5 m out along x
      const float depth = -Vertex(*front, i, 8).z;
      EXPECT_GT(depth, 0.0f) << "vertex " << i;
      EXPECT_LT(depth, previous) << "vertex " << i;
      previous = depth;
    }
    EXPECT_EQ(Vertex(*front, 14, 8).z, 0.0f);  // exactly r = 3 m: untouched
    EXPECT_EQ(Vertex(*front, 16, 8).z, 0.0f);
  }
}

TEST_F(DeformTest, ARecordBelowTheIntensityThresholdDoesNothingAtAll) {
  // Largest a with a x 2 x 0.3 <= 0.02 (the hit through the centre with the
  // normal scaled to a): K exactly at the threshold.
  float a = 0.02f / 0.6f;
  while ((a * 2.0f) * 0.3f > 0.02f) a = std::nextafter(a, 0.0f);
  struct Case {
    const char* name;
    Vector3 force, normal;
    bool acts;
  };
  const Case cases[] = {
      {"aimed away from the centre", {0, 0, 20}, {0, 0, 1}, false},
      {"perpendicular to the normal", {20, 0, 0}, {0, 0, -1}, false},
      {"against the normal", {0, 0, -20}, {0, 0, 1}, false},
      {"K exactly 0.02", {0, 0, -20}, {0, 0, -a}, false},
      {"K just above 0.02", {0, 0, -20}, {0, 0, -a * 1.01f}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rovan::DamageableObject* part = nullptr;
    Rovan::MoveableDO* wheel = nullptr;
    VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
      part = &Part("Part", c.Owner(), cImpact);
      wheel = &Part<Rovan::MoveableDO>("Wheel", c.Owner(), cImpact);
    });
    int events = 0;
    dc.OnDamageAction.Add([&](DamageData) { ++events; });
    dc.AddDamageToQueue(Hit(cImpact, k.force, k.normal));
    Step();
    EXPECT_EQ(events, k.acts ? 1 : 0);
    EXPECT_EQ(Vertex(*front, 8, 8).z != 0.0f, k.acts);
    EXPECT_EQ(part->Health < 100.0f, k.acts);
    EXPECT_EQ(wheel->GetTransform().LocalPosition() != cImpact, k.acts);
  }
}

TEST_F(DeformTest, AMeshWhoseBoundsLieBeyondHalfTheRadiusIsNotDented) {
  // r = 1.2: the rejection box reaches 0.6 m in each axis, although the
  // panel's centre vertex is within r of both impact points.
  struct Case {
    float inFront;
    bool dented;
  };
  for (const Case k : {Case{0.5f, true}, Case{0.8f, false}}) {
    SCOPED_TRACE(k.inFront);
    VehicleDamageController& dc = Rig();
    dc.AddDamageToQueue(Hit(cImpact + Vector3(0, 0, k.inFront), Vector3(0, 0, -20), Vector3(0, 0, -1)));
    Step();
    EXPECT_EQ(Vertex(*front, 8, 8).z != 0.0f, k.dented);
  }
}

TEST_F(DeformTest, RecordsOfOnePassDentTogetherButAPartTakesOnlyTheLargestOffer) {
  float dent[2], loss[2];
  for (int records : {1, 3}) {
    Rovan::DamageableObject* part = nullptr;
    VehicleDamageController& dc = Rig([&](VehicleDamageController& c) { part = &Part("Part", c.Owner(), cImpact); });
    for (int i = 0; i < records; ++i) {
      DamageData d = Straight(20.0f);
      d.DamagePoint.x = 0.01f * static_cast<float>(i);
      dc.AddDamageToQueue(d);
    }
    Step();
    dent[records / 2] = -Vertex(*front, 8, 8).z;
    loss[records / 2] = 100.0f - part->Health;
  }
  EXPECT_NEAR(dent[1], 3.0f * dent[0], 0.01f * dent[0]);
  EXPECT_FLOAT_EQ(loss[1], loss[0]);
  EXPECT_NEAR(loss[0], 20.0f * 0.6f, 1e-4f);
}

TEST_F(DeformTest, NoiseVariesTheDentBetweenHalfAndOneAndAHalfTimes) {
  std::vector<float> plain, noisy;
  for (bool noise : {false, true}) {
    // 3 per m: the 0.5 m grid falls between the noise's lattice points, where it is not 0.5.
    VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
      c.UseNoise = noise;
      c.NoiseSize = 3;
    });
    dc.AddDamageToQueue(Straight(50.0f));
    Step();
    for (int i = 8; i <= 13; ++i)
      for (int j = 8; j <= 13; ++j) (noise ? noisy : plain).push_back(Vertex(*front, i, j).z);
  }
  int differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == 0.0f) continue;
    const float ratio = noisy[i] / plain[i];
    EXPECT_GE(ratio, 0.5f - 1e-4f);
    EXPECT_LE(ratio, 1.5f + 1e-4f);
    differ += std::fabs(ratio - 1.0f) > 0.01f;
  }
  EXPECT_GT(differ, 3);
}

TEST_F(DeformTest, MovablePartsArePushedAndDeadPartsAreLeftAlone) {
  Rovan::MoveableDO *wheel = nullptr, *deadWheel = nullptr;
  Rovan::DamageableObject* dead = nullptr;
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
    wheel = &Part<Rovan::MoveableDO>("Wheel", c.Owner(), cImpact);
    deadWheel = &Part<Rovan::MoveableDO>("DeadWheel", c.Owner(), cImpact, 0.0f);
    dead = &Part("Dead", c.Owner(), cImpact, 0.0f);
  });
  int deaths = 0;
  dead->OnChangeHealthAction.Add([&](float) { ++deaths; });
  dc.AddDamageToQueue(Straight(20.0f));
  Step();
  const Vector3 moved = wheel->GetTransform().LocalPosition() - cImpact;
  EXPECT_NEAR(moved.z, -20.0f * 0.006f * 0.3f, 1e-6f);
  EXPECT_NEAR(wheel->Health, 100.0f - 12.0f, 1e-4f);  // also listed as a damageable part
  EXPECT_EQ(deadWheel->GetTransform().LocalPosition(), cImpact);
  EXPECT_EQ(deaths, 0);
}

TEST_F(DeformTest, TheMeshColliderFollowsTheDentAndAnUndentedOneIsNotRebuilt) {
  engine::SceneObject *plate = nullptr, *backPlate = nullptr;
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
    // 2 x 2 x 0.2 m slabs with convex colliders in front of each panel.
    plate = &MeshObject("Plate", c.Owner(), Vector3(0, 0, 1.2f), Grid(2.0f, 5, 0.2f));
    plate->AddComponent<engine::MeshCollider>().SetConvex(true);
    backPlate = &MeshObject("BackPlate", c.Owner(), Vector3(0, 0, -1.0f), Grid(2.0f, 5, 0.2f));
    backPlate->AddComponent<engine::MeshCollider>().SetConvex(true);
  });
  auto* collider = plate->GetComponent<engine::MeshCollider>();
  auto* backCollider = backPlate->GetComponent<engine::MeshCollider>();
  engine::PhysicsWorld& world = engine::PhysicsWorld::Of(rt);
  auto frontFace = [&] {
    engine::RaycastHit hit;
    EXPECT_TRUE(world.Raycast(Vector3(0.5f, 0.5f, 5.0f), Vector3(0, 0, -1), hit));
    return hit.point.z;
  };
  const float before = frontFace();
  EXPECT_NEAR(before, 1.2f, 0.05f);  // the hull carries its collision margin
  const auto backSource = backCollider->Mesh();
  const uint64_t backVersion = backSource->version;

  dc.AddDamageToQueue(Hit(Vector3(0, 0, 1.2f), Vector3(0, 0, -50), Vector3(0, 0, -1)));
  Step();
  // The collider's vertices are the dented instance's, and the physics shape
  // was rebuilt from them: every front corner moved back by 0.3 x 0.3 x (1 - 2/9).
  const auto& dented = MeshOf(*plate).Data()->Positions();
  ASSERT_EQ(collider->Mesh()->positions.size(), dented.size());
  for (size_t i = 0; i < dented.size(); ++i) EXPECT_EQ(collider->Mesh()->positions[i], dented[i]);
  EXPECT_NEAR(frontFace(), before - 0.09f * (1.0f - 2.0f / 9.0f), 0.01f);
  EXPECT_EQ(backCollider->Mesh(), backSource);
  EXPECT_EQ(backCollider->Mesh()->version, backVersion);
}

TEST_F(DeformTest, AColliderOnlyMeshIsDentedOnTheVehiclesOwnCopyNeverOnTheSharedMesh) {
  // One shared source, as identical meshes share one: two vehicles use it.
  auto source = std::make_shared<engine::PhysicsMeshSource>();
  {
    auto grid = Grid(2.0f, 5, 0.2f);
    source->positions.assign(grid->Positions().begin(), grid->Positions().end());
    source->indices.assign(grid->Indices().begin(), grid->Indices().end());
  }
  const std::vector<Vector3> original = source->positions;
  engine::MeshCollider* collider = nullptr;
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
    engine::SceneObject& o = Object("Hull", &c.Owner());
    o.GetTransform().SetLocalPosition(Vector3(0, 0, 1.2f));
    collider = &o.AddComponent<engine::MeshCollider>();
    collider->SetConvex(true);
    collider->SetMesh(source);
  });
  engine::SceneObject& other = Object("OtherVehicle");
  other.GetTransform().SetPosition(Vector3(0, 0, 30));
  auto& otherCollider = other.AddComponent<engine::MeshCollider>();
  otherCollider.SetConvex(true);
  otherCollider.SetMesh(source);

  dc.AddDamageToQueue(Hit(Vector3(0, 0, 1.2f), Vector3(0, 0, -50), Vector3(0, 0, -1)));
  Step();
  EXPECT_NE(collider->Mesh(), source);
  EXPECT_EQ(collider->Mesh()->positions, dc.DamageableMeshes().back().Verts);
  EXPECT_NE(collider->Mesh()->positions, original);
  EXPECT_EQ(source->positions, original);
  EXPECT_EQ(otherCollider.Mesh(), source);
}

TEST_F(DeformTest, RecordsWithBrokenValuesAndDestroyedMeshesAreSkipped) {
  constexpr float cNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float cInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    DamageData data;
  };
  const Case cases[] = {
      {"NaN point", Hit({cNaN, 0, 1}, {0, 0, -20}, {0, 0, -1})},
      {"NaN force", Hit(cImpact, {0, 0, cNaN}, {0, 0, -1})},
      {"infinite force", Hit(cImpact, {0, 0, -cInf}, {0, 0, -1})},
      {"NaN normal", Hit(cImpact, {0, 0, -20}, {cNaN, 0, -1})},
      {"NaN mass factor", Hit(cImpact, {0, 0, -20}, {0, 0, -1}, 1.0f, cNaN)},
      {"NaN multiplier", Hit(cImpact, {0, 0, -20}, {0, 0, -1}, cNaN)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rovan::DamageableObject* part = nullptr;
    VehicleDamageController& dc = Rig([&](VehicleDamageController& c) { part = &Part("Part", c.Owner(), cImpact); });
    int events = 0;
    dc.OnDamageAction.Add([&](DamageData) { ++events; });
    dc.AddDamageToQueue(k.data);
    Step();
    for (const Vector3& v : MeshOf(*front).Data()->Positions()) ASSERT_EQ(v.z, 0.0f);
    EXPECT_EQ(part->Health, 100.0f);
    EXPECT_EQ(events, 0);
  }
  // A NaN contact report never reaches the queue.
  VehicleDamageController& dc = Rig();
  std::vector<engine::ContactPoint> contact = {{cImpact, Vector3(0, 0, -1), 0.0f}};
  engine::Collision c;
  c.contacts = contact;
  c.relativeVelocity = Vector3(0, 0, cNaN);
  dc.CheckCollision(c, false);
  dc.CheckCollision(c, true);
  EXPECT_TRUE(dc.DamageQueue().Empty());

  // A destroyed mesh is skipped; the others are still dented. At the centre
  // itself (K 0.3) the hit reaches both panels.
  rt.Destroy(front);
  Step();
  dc.AddDamageToQueue(Hit(Vector3(0.0f), Vector3(0, 0, -50), Vector3(0, 0, -1)));
  Step();
  EXPECT_LT(Vertex(*back, 8, 8).z, 0.0f);
  EXPECT_TRUE(dc.DamageQueue().Empty());
}

}  // namespace
}  // namespace rovan_test
