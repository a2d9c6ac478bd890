// Crash impacts allocate nothing once the car is set up: the intake writes
// into the queue's reserved ring, and a damage pass dents the Verts copies
// and commits them into buffers of unchanged size. Its own executable: it
// replaces the global operator new to count.
#include <gtest/gtest.h>

#include <vector>

#include "../GameDataTypes.h"
#include "../GameTestSupport.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/components/RenderSystem.h"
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
  dc->CheckCollision(hit, false);  // warm-up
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

}  // namespace
}  // namespace rovan_test
