// Crashes through real Bullet contacts: a body dropped on the ground is dented
// in the very step its collision begins, and the three generated cars driven
// into the test track's wall end with dented fronts and damaged parts; the
// instant replay of a crash shows the dent happening and leaves the live
// meshes as they were.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DamageRig.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/replay/ReplaySystem.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "tests/scenarios/TestTrackFixture.h"

using engine::Vector3;
using Rovan::VehicleDamageController;

namespace rovan_test {
namespace {

/// Notes the step in which the body's first collision began.
class CollisionProbe : public engine::Behaviour {
 public:
  int enters = 0;
  void OnCollisionEnter(const engine::Collision&) override { ++enters; }
};

using CrashTest = DamageRigTest;

TEST_F(CrashTest, ABeginningCollisionDentsTheBodyInTheSameStep) {
  auto& ground = Object("Ground");
  ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
  ground.AddComponent<engine::BoxCollider>().SetSize(Vector3(50, 1, 50));

  // A 1 x 1 x 1 m body whose panels are its bottom (y = 0) and top faces,
  // dropped from 0.6 m: it lands at about 3.4 m/s. It collides through a box,
  // or through its bottom panel made a 10 cm slab with a convex mesh collider,
  // which is rebuilt from the dent inside the collision call.
  for (const bool hull : {false, true}) {
    SCOPED_TRACE(hull ? "mesh collider" : "box collider");
    engine::SceneObject& body = Object(hull ? "HullBody" : "BoxBody");
    body.SetActive(false);
    body.GetTransform().SetPosition(Vector3(hull ? 5.0f : -5.0f, 0.6f, 0));
    auto& rb = body.AddComponent<engine::RigidBody>();
    rb.SetMass(500.0f);
    engine::SceneObject& bottom = MeshObject("Bottom", body, Vector3(0, 0, 0), Grid(1.0f, 9, hull ? 0.1f : 0.0f));
    // Turned so the grid lies in the xz plane, its slab side (local -z) up.
    bottom.GetTransform().SetLocalRotation(engine::math::Euler(90.0f, 0.0f, 0.0f));
    if (hull) {
      bottom.AddComponent<engine::MeshCollider>().SetConvex(true);
    } else {
      auto& box = body.AddComponent<engine::BoxCollider>();
      box.SetSize(Vector3(1.0f));
      box.SetCenter(Vector3(0, 0.5f, 0));
    }
    engine::SceneObject& top = MeshObject("Top", body, Vector3(0, 1, 0), Grid(1.0f, 9));
    top.GetTransform().SetLocalRotation(engine::math::Euler(90.0f, 0.0f, 0.0f));
    auto& probe = body.AddComponent<CollisionProbe>();
    auto& dc = body.AddComponent<VehicleDamageController>();
    body.SetActive(true);

    // Start-up: the panels keep showing the shared meshes until their first
    // dent, except the slab whose collider has no mesh of its own, which is
    // given the body's copy at once.
    Step();
    engine::MeshFilter* filter = bottom.GetComponent<engine::MeshFilter>();
    const uint64_t topVersion = MeshOf(top).Version();
    EXPECT_EQ(filter->HasInstance(), hull);
    int landed = -1;
    for (int step = 1; step < 60 && landed < 0; ++step) {
      const engine::Mesh* before = filter->SharedMesh();
      const uint64_t version = before->Version();
      Step();
      const bool changed = filter->SharedMesh() != before || filter->SharedMesh()->Version() != version;
      if (probe.enters > 0) {
        landed = step;
        EXPECT_TRUE(changed) << "the dent waited for a later step";
        EXPECT_TRUE(filter->HasInstance());
        EXPECT_TRUE(dc.DamageQueue().Empty());
      } else {
        EXPECT_FALSE(changed) << "dented before any contact";
      }
    }
    ASSERT_GE(landed, 0) << "the body never landed";
    // The corners that touched (bottom face: the first 81 vertices) were
    // pushed up into the body; the top is out of reach.
    float highest = 0.0f;
    const auto positions = filter->SharedMesh()->Data()->Positions();
    for (size_t i = 0; i < 81; ++i)
      highest = std::fmax(highest, body.GetTransform().InverseTransformPoint(bottom.GetTransform().TransformPoint(positions[i])).y);
    EXPECT_GT(highest, 0.001f);
    EXPECT_EQ(MeshOf(top).Version(), topVersion);
    EXPECT_FALSE(top.GetComponent<engine::MeshFilter>()->HasInstance());
    if (hull) {
      const auto* collider = bottom.GetComponent<engine::MeshCollider>();
      ASSERT_NE(collider->Mesh(), nullptr);
      EXPECT_EQ(collider->Mesh()->positions, std::vector<Vector3>(positions.begin(), positions.end()));
    }
    // It comes to rest on the ground on its rebuilt shape.
    Step(60);
    EXPECT_NEAR(body.GetTransform().Position().y, 0.0f, 0.05f);
    EXPECT_LT(rb.Velocity().y, 0.1f);
  }
}

class WallCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
  }
  engine::LogCapture log{false};
  engine::Runtime rt;
};

TEST_F(WallCrashTest, CarsDrivenIntoTheWallEndWithDentedFrontsAndDamagedParts) {
  // The wall: 60 x 3 x 0.6 m at (-40, 0, 220), turned 20 degrees; each car
  // starts 35 m short of it in its own lane and drives at it flat out.
  struct Lane {
    const char* model;
    float x;
  };
  const Lane lanes[] = {{"Hatchback", -50.0f}, {"SportsCar", -40.0f}, {"Suv", -30.0f}};
  struct Run {
    Rovan::CarController* car;
    Rovan::ScriptedCarControl* driver;
    const engine::Mesh* asset;  // the body mesh the car's own instance was cloned from
    float topSpeed = 0.0f;
  };
  std::vector<Run> runs;
  for (const Lane& lane : lanes) {
    auto* tmpl = rt.Assets().Load<engine::Template>(std::string("generated/templates/") + lane.model + ".json");
    ASSERT_NE(tmpl, nullptr) << lane.model;
    engine::SceneObject* o = engine::Instantiate(*tmpl);
    const float wallZ = 220.0f - (lane.x + 40.0f) * std::tan(20.0f * 3.14159265f / 180.0f);
    o->GetTransform().SetPosition(Vector3(lane.x, 0.0f, wallZ - 35.0f));
    auto* car = o->GetComponent<Rovan::CarController>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(o->GetComponent<VehicleDamageController>(), nullptr) << lane.model << " has no damage controller";
    engine::Transform* body = o->GetTransform().Find("Body");
    ASSERT_NE(body, nullptr);
    auto* driver = &o->AddComponent<Rovan::ScriptedCarControl>();
    car->SetCarControl(driver);
    runs.push_back({car, driver, body->Owner().GetComponent<engine::MeshFilter>()->SharedMesh()});
  }
  rt.RunFrames(25, 0.02f);
  for (Run& r : runs) r.car->StartEngine();
  rt.RunFrames(35, 0.02f);
  for (Run& r : runs) r.driver->Hold({0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false});
  for (int step = 0; step < 300; ++step) {
    rt.RunFrames(1, 0.02f);
    for (Run& r : runs) r.topSpeed = std::fmax(r.topSpeed, r.car->CurrentSpeed());
  }

  for (const Run& r : runs) {
    SCOPED_TRACE(r.car->VehicleName);
    const auto* dc = r.car->GetComponent<VehicleDamageController>();
    const auto* filter = r.car->GetTransform().Find("Body")->Owner().GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter->HasInstance());
    const auto before = r.asset->Data()->Positions();
    const auto after = filter->SharedMesh()->Data()->Positions();
    ASSERT_EQ(before.size(), after.size());
    // Deepest dent in the front half (local z > 0) and in the rear half.
    float front = 0.0f, rear = 0.0f;
    for (size_t i = 0; i < before.size(); ++i) {
      const float moved = glm::length(after[i] - before[i]);
      ASSERT_TRUE(std::isfinite(moved));
      (before[i].z > 0.0f ? front : rear) = std::fmax(before[i].z > 0.0f ? front : rear, moved);
    }
    // Damaged parts, and whether one of them sits in front of the front axle.
    int damaged = 0, damagedInFront = 0;
    for (const Rovan::DamageableObjectData& d : dc->DamageableObjects()) {
      const Rovan::DamageableObject* part = d.DamageableObject.Get();
      if (!part || part->Health >= part->InitHealth()) continue;
      ++damaged;
      damagedInFront += r.car->GetTransform().InverseTransformPoint(part->GetTransform().Position()).z > 1.0f;
    }
    const Vector3 at = r.car->GetTransform().Position();
    std::printf("%s: top %.1f m/s, now (%.1f, %.1f) at %.1f m/s; deepest dent front %.3f m, rear %.3f m; %d parts damaged (%d at the front)\n",
                r.car->VehicleName.c_str(), r.topSpeed, at.x, at.z, r.car->CurrentSpeed(), front, rear, damaged,
                damagedInFront);
    EXPECT_GT(r.topSpeed, 8.0f) << "the car never got up to speed";
    EXPECT_GT(front, 0.02f) << "the front is not dented";
    EXPECT_GT(front, 4.0f * rear) << "the dent is not at the front";
    EXPECT_GT(damagedInFront, 0) << "no part near the impact was damaged";
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

/// Head-on hits into a flat wall at a set speed, one car at a time. The car's
/// body is held at the speed until its first contact, then left to the crash.
class WallHitTest : public WallCrashTest {
 protected:
  struct Figures {
    float frontDent = 0.0f;   ///< Deepest vertex move of the front half (m).
    float bonnetLeft = 1.0f;  ///< Bonnet's loosening budget left, fraction of the whole.
    bool bonnetLoose = false, bonnetOff = false;
    Rovan::DetachableObject* bonnet = nullptr;
  };

  void SetUp() override {
    WallCrashTest::SetUp();
    // The AI cars drive round the track; none of them may reach the walls.
    for (const char* ai : {"AIRacer", "AIDrifter", "AIPursuer"})
      if (engine::SceneObject* o = rt.FindObjectByName(ai)) rt.Destroy(o);
  }

  /// A 6 m wide, 2 m high wall across the car's path 8 m ahead of `start`.
  void Wall(const Vector3& start) {
    engine::SceneObject& wall = rt.ActiveScene().CreateObject("TestWall");
    wall.GetTransform().SetPosition(start + Vector3(0.0f, 1.0f, 8.5f));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(6.0f, 2.0f, 1.0f));
  }

  Rovan::CarController& Spawn(const char* model, const Vector3& at) {
    auto* tmpl = rt.Assets().Load<engine::Template>(std::string("generated/templates/") + model + ".json");
    EXPECT_NE(tmpl, nullptr) << model;
    engine::SceneObject* o = engine::Instantiate(*tmpl);
    o->GetTransform().SetPosition(at);
    rt.RunFrames(25, 0.02f);  // settled on its wheels, engine off
    auto& car = *o->GetComponent<Rovan::CarController>();
    auto& dc = *o->GetComponent<VehicleDamageController>();
    mRest.clear();
    for (const Rovan::DamageMeshData& m : dc.DamageableMeshes()) {
      std::vector<Vector3> local;
      for (const Vector3& v : m.Positions()) local.push_back(v);
      mRest.push_back(std::move(local));
    }
    mFront.clear();
    for (const Rovan::DamageMeshData& m : dc.DamageableMeshes())
      for (const Vector3& v : m.Positions())
        mFront.push_back(car.GetTransform().InverseTransformPoint(m.Transform.Get()->TransformPoint(v)).z > 0.0f);
    return car;
  }

  /// Puts the car back at `start`, at rest, then drives it into the wall at
  /// `kmh` and lets the crash play out for 1.5 s.
  Figures Hit(Rovan::CarController& car, const Vector3& start, float kmh) {
    engine::RigidBody& rb = *car.RB();
    rb.SetPosition(start + Vector3(0.0f, 0.05f, 0.0f));
    rb.SetRotation(engine::Quaternion(1, 0, 0, 0));
    rb.SetVelocity(Vector3(0.0f));
    rb.SetAngularVelocity(Vector3(0.0f));
    rt.RunFrames(15, 0.02f);
    bool hit = false;
    const auto sub = car.CollisionAction.Add([&](Rovan::VehicleController*, const engine::Collision& c) {
      if (c.collider && c.collider->Owner().Name() == "TestWall") hit = true;
    });
    for (int step = 0; step < 200 && !hit; ++step) {
      rb.SetVelocity(Vector3(0.0f, rb.Velocity().y, kmh / 3.6f));
      rt.RunFrames(1, 0.02f);
    }
    car.CollisionAction.Remove(sub);
    EXPECT_TRUE(hit) << "never reached the wall";
    rt.RunFrames(75, 0.02f);

    Figures f;
    const auto& dc = *car.GetComponent<VehicleDamageController>();
    size_t k = 0;
    for (size_t i = 0; i < dc.DamageableMeshes().size(); ++i) {
      const auto verts = dc.DamageableMeshes()[i].Positions();
      for (size_t j = 0; j < verts.size(); ++j, ++k)
        if (mFront[k]) f.frontDent = std::fmax(f.frontDent, glm::length(verts[j] - mRest[i][j]));
    }
    for (const engine::Ref<Rovan::DetachableObject>& ref : dc.DetachableObjects()) {
      const Rovan::DetachableObject* panel = ref.Get();
      if (!panel || panel->Owner().Name() != "Bonnet") continue;
      f.bonnetLeft = panel->LooseHealth() / panel->LooseForce;
      f.bonnetLoose = panel->IsLoose();
      f.bonnetOff = panel->IsDetached();
      f.bonnet = const_cast<Rovan::DetachableObject*>(panel);
    }
    return f;
  }

  std::vector<std::vector<Vector3>> mRest;
  std::vector<bool> mFront;
};

TEST_F(WallHitTest, A50KmHitDentsA100KmHitCrumplesAndLoosensTheBonnetAndASecondTearsItOff) {
  struct Case {
    const char* model;
    float kmh;
    float minDent, maxDent;  ///< Deepest front dent after the first hit (m).
    bool loose;              ///< The bonnet hangs after the first hit.
  };
  const Case cases[] = {
      {"Hatchback", 50.0f, 0.03f, 0.15f, false}, {"SportsCar", 50.0f, 0.03f, 0.15f, false},
      {"Suv", 50.0f, 0.03f, 0.15f, false},       {"Hatchback", 100.0f, 0.15f, 0.45f, true},
      {"SportsCar", 100.0f, 0.15f, 0.45f, true}, {"Suv", 100.0f, 0.15f, 0.45f, true},
  };
  float x = 250.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} at {} km/h", c.model, c.kmh));
    const Vector3 start(x, 0.0f, -260.0f);
    x += 20.0f;
    Wall(start);
    Rovan::CarController& car = Spawn(c.model, start);
    const Figures first = Hit(car, start, c.kmh);
    const Figures second = Hit(car, start, c.kmh);
    std::printf("%-9s %5.0f km/h: front dent %.3f m, bonnet budget left %.2f, loose %d, off %d; "
                "second hit: dent %.3f m, loose %d, off %d\n",
                c.model, c.kmh, first.frontDent, first.bonnetLeft, first.bonnetLoose, first.bonnetOff,
                second.frontDent, second.bonnetLoose, second.bonnetOff);
    // The commit recomputes only the normals a dent can change: at every
    // vertex the crashes moved they equal a full recompute, bit for bit (the
    // untouched rest keeps the generator's normals).
    const auto& meshes = car.GetComponent<VehicleDamageController>()->DamageableMeshes();
    size_t moved = 0;
    for (size_t i = 0; i < meshes.size(); ++i) {
      engine::Mesh* mesh = meshes[i].Mesh.Get();
      if (!mesh) continue;
      const auto kept = mesh->Data()->Normals();
      const std::vector<Vector3> partial(kept.begin(), kept.end());
      mesh->RecalculateNormals();
      const auto full = mesh->Data()->Normals();
      ASSERT_EQ(partial.size(), full.size());
      size_t differ = 0;
      for (size_t j = 0; j < partial.size(); ++j) {
        if (meshes[i].Verts[j] == mRest[i][j]) continue;
        ++moved;
        differ += partial[j] != full[j];
      }
      EXPECT_EQ(differ, 0u) << mesh->Name();
    }
    EXPECT_GT(moved, 100u);
    EXPECT_GE(first.frontDent, c.minDent);
    EXPECT_LE(first.frontDent, c.maxDent);
    EXPECT_EQ(first.bonnetLoose, c.loose);
    EXPECT_FALSE(first.bonnetOff) << "one hit never tears the bonnet off";
    EXPECT_GT(second.frontDent, first.frontDent) << "a second hit dents deeper";
    if (c.loose) {
      EXPECT_TRUE(second.bonnetOff) << "the second hit tears the loose bonnet off";
      // Its hull gives it weight away from the hinge.
      ASSERT_NE(second.bonnet, nullptr);
      const engine::RigidBody* rb = second.bonnet->RB.Get();
      ASSERT_NE(rb, nullptr);
      EXPECT_GT(glm::length(rb->CenterOfMass()), 0.3f) << "the bonnet's mass sits on its hinge";
    }
    rt.Destroy(&car.Owner());
    rt.RunFrames(1, 0.02f);
  }
}

}  // namespace
}  // namespace rovan_test

namespace rovan_test {
namespace {

/// Positions, normals, bounds and version of a mesh, to compare bit for bit.
struct MeshShot {
  std::vector<Vector3> positions, normals;
  engine::Bounds bounds;
  uint64_t version = 0;
  explicit MeshShot(const engine::Mesh& mesh)
      : positions(mesh.Data()->Positions().begin(), mesh.Data()->Positions().end()),
        normals(mesh.Data()->Normals().begin(), mesh.Data()->Normals().end()),
        bounds(mesh.Bounds()),
        version(mesh.Version()) {}
  bool SameAs(const MeshShot& o) const {
    return positions == o.positions && normals == o.normals && version == o.version &&
           std::memcmp(&bounds, &o.bounds, sizeof bounds) == 0;
  }
};

/// Deepest vertex distance between two shapes of one mesh (m).
float Apart(std::span<const Vector3> a, const std::vector<Vector3>& b) {
  float d = 0.0f;
  for (size_t i = 0; i < a.size(); ++i) d = std::fmax(d, glm::length(a[i] - b[i]));
  return d;
}

TEST_F(WallHitTest, TheReplayOfACrashShowsTheDentHappeningAndLeavesTheLiveMeshesAsTheyWere) {
  auto& replay = static_cast<engine::ReplaySystem&>(rt.AdoptSystem(std::make_unique<engine::ReplaySystem>(rt)));
  const Vector3 start(250.0f, 0.0f, -260.0f);
  Wall(start);
  Rovan::CarController& car = Spawn("Hatchback", start);
  auto& dc = *car.GetComponent<VehicleDamageController>();
  // Every deformable part still shows its shared mesh: its pristine shape.
  std::vector<engine::MeshFilter*> filters;
  std::vector<std::vector<Vector3>> pristine;
  for (const Rovan::DamageMeshData& m : dc.DamageableMeshes()) {
    engine::MeshFilter* f = m.Filter.Get();
    if (!f || !f->SharedMesh()) continue;
    ASSERT_FALSE(f->HasInstance());
    filters.push_back(f);
    const auto p = f->SharedMesh()->Data()->Positions();
    pristine.emplace_back(p.begin(), p.end());
  }
  ASSERT_FALSE(filters.empty());
  Hit(car, start, 100.0f);

  // The deepest-dented part is the one to watch.
  std::vector<MeshShot> live;
  size_t deepest = 0;
  float deepestDent = 0.0f;
  for (size_t i = 0; i < filters.size(); ++i) {
    live.emplace_back(*filters[i]->SharedMesh());
    const float dent = Apart(live[i].positions, pristine[i]);
    if (dent > deepestDent) deepestDent = dent, deepest = i;
  }
  ASSERT_GT(deepestDent, 0.15f) << "the hit should crumple the front";
  ASSERT_TRUE(filters[deepest]->HasInstance());
  const engine::Mesh& shown = *filters[deepest]->SharedMesh();

  ASSERT_TRUE(replay.Begin());
  replay.SetPlaying(false);
  replay.Seek(0.0);  // the car at rest before the run-up: every part undented
  for (size_t i = 0; i < filters.size(); ++i) {
    SCOPED_TRACE(i);
    const auto p = filters[i]->SharedMesh()->Data()->Positions();
    EXPECT_TRUE(std::equal(p.begin(), p.end(), pristine[i].begin(), pristine[i].end()));
  }
  // Through the window: the dent grows from nothing to the live one, with
  // partial dents on the way, and stays once it is done.
  float last = 0.0f;
  int partial = 0;
  bool done = false;
  for (double t = 0.0; t <= replay.Duration() + 1e-9; t += 0.01) {
    replay.Seek(t);
    const auto p = shown.Data()->Positions();
    const float dent = Apart(p, pristine[deepest]);
    const float left = Apart(p, live[deepest].positions);
    EXPECT_GE(dent, last - 1e-4f) << "the dent shrank at " << t << " s";
    last = dent;
    if (dent > 0.02f * deepestDent && left > 0.02f * deepestDent) ++partial;
    if (left == 0.0f) done = true;
    if (done) {
      EXPECT_EQ(left, 0.0f) << "the dent came undone at " << t << " s";
    }
  }
  std::printf("hatchback at 100 km/h: dent %.3f m, %d of the replay's 10 ms steps show it partly done\n", deepestDent, partial);
  EXPECT_GE(partial, 3) << "the dent should grow over several frames";
  EXPECT_TRUE(done);
  replay.Seek(0.0);
  replay.End();
  for (size_t i = 0; i < filters.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(MeshShot(*filters[i]->SharedMesh()).SameAs(live[i])) << "the live mesh changed";
  }
}

}  // namespace
}  // namespace rovan_test
