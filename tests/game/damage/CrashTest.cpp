// Crashes through real Bullet contacts: a body dropped on the ground is dented
// in the very step its collision begins, and the three generated cars driven
// into the test track's wall end with dented fronts and damaged parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DamageRig.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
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

    Step();  // start-up: the body now shows its own mesh instances
    const engine::Mesh& mesh = MeshOf(bottom);
    const uint64_t topVersion = MeshOf(top).Version();
    ASSERT_TRUE(bottom.GetComponent<engine::MeshFilter>()->HasInstance());
    int landed = -1;
    for (int step = 1; step < 60 && landed < 0; ++step) {
      const uint64_t version = mesh.Version();
      Step();
      if (probe.enters > 0) {
        landed = step;
        EXPECT_NE(mesh.Version(), version) << "the dent waited for a later step";
        EXPECT_TRUE(dc.DamageQueue().Empty());
      } else {
        EXPECT_EQ(mesh.Version(), version) << "dented before any contact";
      }
    }
    ASSERT_GE(landed, 0) << "the body never landed";
    // The corners that touched (bottom face: the first 81 vertices) were
    // pushed up into the body; the top is out of reach.
    float highest = 0.0f;
    const auto positions = mesh.Data()->Positions();
    for (size_t i = 0; i < 81; ++i)
      highest = std::fmax(highest, body.GetTransform().InverseTransformPoint(bottom.GetTransform().TransformPoint(positions[i])).y);
    EXPECT_GT(highest, 0.001f);
    EXPECT_EQ(MeshOf(top).Version(), topVersion);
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

}  // namespace
}  // namespace rovan_test
