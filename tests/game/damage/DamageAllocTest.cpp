// Crash impacts allocate nothing once the car is set up: the intake writes
// into the queue's reserved ring, and a damage pass dents the Verts copies
// and commits them into buffers of unchanged size. Its own executable: it
// replaces the global operator new to count.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../GameDataTypes.h"
#include "../GameTestSupport.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/components/RenderSystem.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/VehicleDamageController.h"
#include "tests/support/CountingAllocator.h"

using engine::Vector3;

namespace rovan_test {
namespace {

class DamageAllocTest : public GameTest {
 protected:
  DamageAllocTest() {
    RegisterGameDataTypes();
    engine::RenderSystem::Of(rt);
  }
};

TEST_F(DamageAllocTest, CrashImpactsOnTheHatchbackAllocateNothingAfterWarmUp) {
  auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
  ASSERT_NE(tmpl, nullptr) << "contentgen did not run";
  engine::SceneObject* car = engine::Instantiate(*tmpl);
  auto* dc = car->GetComponent<Rovan::VehicleDamageController>();
  ASSERT_NE(dc, nullptr);
  rt.RunFrames(1, 0.02f);  // start-up
  ASSERT_FALSE(dc->DamageableMeshes().empty());

  // A 12 m/s head-on hit, three contacts across the front bumper.
  const std::vector<engine::ContactPoint> contacts = {{Vector3(-0.4f, 0.5f, 2.0f), Vector3(0, 0, -1), 0.0f},
                                                      {Vector3(0.0f, 0.5f, 2.0f), Vector3(0, 0, -1), 0.0f},
                                                      {Vector3(0.4f, 0.5f, 2.0f), Vector3(0, 0, -1), 0.0f}};
  engine::Collision hit;
  hit.contacts = contacts;
  hit.relativeVelocity = Vector3(0, 0, -12);
  hit.impulse = Vector3(0, 0, -9000);
  const uint64_t version = car->GetTransform().Find("Body")->Owner().GetComponent<engine::MeshFilter>()->SharedMesh()->Version();
  // Warm-up: the first hits break the lamps in reach, which wakes their
  // shard systems once (an object activation); later hits only dent.
  for (int i = 0; i < 3; ++i) {
    dc->CheckCollision(hit, false);
    dc->CheckCollision(hit, true);
    dc->OnFixedStep();
  }
  const long before = gAllocations.load();
  for (int i = 0; i < 5; ++i) {
    dc->CheckCollision(hit, false);  // intake and an immediate pass
    dc->CheckCollision(hit, true);   // intake only
    dc->OnFixedStep();               // the queued records' pass
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_NE(car->GetTransform().Find("Body")->Owner().GetComponent<engine::MeshFilter>()->SharedMesh()->Version(),
            version)
      << "the body was not dented";
}

// Cars from one template share the template's body mesh until their first
// dent: an undamaged car holds no copy of its own, and a dent lands in the hit
// car's own copy only, never in the shared mesh or the other car.
TEST_F(DamageAllocTest, CarsFromOneTemplateShareTheBodyUntilTheHitCarsFirstDent) {
  auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
  ASSERT_NE(tmpl, nullptr) << "contentgen did not run";
  engine::SceneObject* hitCar = engine::Instantiate(*tmpl);
  engine::SceneObject* other = engine::Instantiate(*tmpl);
  other->GetTransform().SetPosition(Vector3(10, 0, 0));
  rt.RunFrames(1, 0.02f);
  auto* dc = hitCar->GetComponent<Rovan::VehicleDamageController>();
  auto* otherDc = other->GetComponent<Rovan::VehicleDamageController>();
  ASSERT_TRUE(dc && otherDc);
  auto bodyFilter = [](engine::SceneObject& car) {
    return car.GetTransform().Find("Body")->Owner().GetComponent<engine::MeshFilter>();
  };
  engine::Mesh* shared = bodyFilter(*hitCar)->SharedMesh();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(bodyFilter(*other)->SharedMesh(), shared);
  const std::vector<Vector3> rest(shared->Data()->Positions().begin(), shared->Data()->Positions().end());
  for (const auto* c : {dc, otherDc}) {
    ASSERT_FALSE(c->DamageableMeshes().empty());
    for (const Rovan::DamageMeshData& m : c->DamageableMeshes()) {
      EXPECT_FALSE(m.Owned()) << m.Transform->Owner().Name();
      EXPECT_TRUE(m.Verts.empty() && m.Mesh.IsEmpty() && !m.ColliderMesh && m.MovedPass.empty());
      if (auto* f = m.Filter.Get()) {
        EXPECT_FALSE(f->HasInstance()) << m.Transform->Owner().Name();
      }
    }
  }

  const std::vector<engine::ContactPoint> contacts = {{Vector3(0.0f, 0.5f, 2.0f), Vector3(0, 0, -1), 0.0f}};
  engine::Collision hit;
  hit.contacts = contacts;
  hit.relativeVelocity = Vector3(0, 0, -12);
  hit.impulse = Vector3(0, 0, -9000);
  dc->CheckCollision(hit, false);

  engine::MeshFilter* dented = bodyFilter(*hitCar);
  ASSERT_TRUE(dented->HasInstance());
  EXPECT_NE(dented->SharedMesh(), shared);
  const auto dentedPositions = dented->SharedMesh()->Data()->Positions();
  EXPECT_FALSE(std::equal(dentedPositions.begin(), dentedPositions.end(), rest.begin(), rest.end()))
      << "the hit car's body was not dented";
  EXPECT_TRUE(std::equal(shared->Data()->Positions().begin(), shared->Data()->Positions().end(), rest.begin(),
                         rest.end()))
      << "the dent reached the template's mesh";
  EXPECT_EQ(bodyFilter(*other)->SharedMesh(), shared);
  for (const Rovan::DamageMeshData& m : otherDc->DamageableMeshes()) EXPECT_FALSE(m.Owned());
}

// A hanging door and a bonnet on a speed hinge: their frame updates (drift
// check, speed spring, tear-off timer) allocate nothing once they hang.
TEST_F(DamageAllocTest, HangingPanelsAllocateNothingPerFrame) {
  auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
  ASSERT_NE(tmpl, nullptr) << "contentgen did not run";
  engine::SceneObject* car = engine::Instantiate(*tmpl);
  rt.RunFrames(1, 0.02f);
  auto* door = car->GetTransform().Find("Door_FL")->Owner().GetComponent<Rovan::DetachableObject>();
  auto* bonnet = car->GetTransform().Find("Bonnet")->Owner().GetComponent<Rovan::DetachableObject>();
  ASSERT_TRUE(door && bonnet);
  bonnet->Joints[0].UseDetachSpeed = true;
  bonnet->Joints[0].maxDetachSpeed = 30.0f;
  bonnet->Joints[0].DetachTime = 2.0f;
  door->SetDamageForce(1e4f);
  bonnet->SetDamageForce(1e4f);
  rt.RunFrames(2, 0.02f);  // children killed, hinges built
  ASSERT_TRUE(door->Hinge() && bonnet->Hinge());
  const long before = gAllocations.load();
  for (int i = 0; i < 20; ++i) {
    door->OnUpdate();
    bonnet->OnUpdate();
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_FALSE(door->IsDetached() || bonnet->IsDetached());
}

}  // namespace
}  // namespace rovan_test
