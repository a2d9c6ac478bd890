// The physics hot paths allocate nothing once a scene has settled: a step with
// resting contacts, trigger stays and their callbacks, ray casts and multi-hit
// ray casts. Its own executable, because it replaces the global operator new
// and delete to count every allocation of the process.
#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"

#include "engine/core/SceneObject.h"
#include "tests/support/CountingAllocator.h"


using namespace engine;
using namespace engine::test;

namespace {

/// Hears every callback without allocating.
class CountingScript : public Behaviour {
 public:
  long calls = 0;
  float impulse = 0.0f;
  void OnTriggerEnter(Collider&) override { ++calls; }
  void OnTriggerStay(Collider&) override { ++calls; }
  void OnTriggerExit(Collider&) override { ++calls; }
  void OnCollisionEnter(const Collision& c) override { ++calls, impulse += glm::length(c.impulse); }
  void OnCollisionStay(const Collision& c) override { ++calls, impulse += glm::length(c.impulse); }
};

TEST_F(PhysicsTest, SettledSceneStepsAndRayCastsWithoutAllocating) {
  Ground().Owner().AddComponent<CountingScript>();
  std::vector<CountingScript*> scripts;
  std::vector<RigidBody*> boxes;
  for (int i = 0; i < 20; ++i) {
    RigidBody& box = DynamicBox("Box", Vector3(static_cast<float>(i % 5) * 1.5f, 0.5f + (i / 5) * 1.01f, 0), Vector3(1.0f));
    // A child trigger on every body keeps trigger pairs with the neighbours alive.
    SceneObject& sensor = Object("Sensor", Vector3(0.0f), &box.Owner());
    auto& trigger = sensor.AddComponent<BoxCollider>();
    trigger.SetSize(Vector3(1.6f));
    trigger.SetTrigger(true);
    scripts.push_back(&box.Owner().AddComponent<CountingScript>());
    boxes.push_back(&box);
  }
  auto& zone = StaticBox("Zone", Vector3(3, 1, 0), Vector3(10, 4, 4));
  zone.SetTrigger(true);
  auto& zoneScript = zone.Owner().AddComponent<CountingScript>();
  RigidBody& walker = DynamicBox("Walker", Vector3(-3, 1, 3), Vector3(1.0f));
  walker.SetKinematic(true);

  ASSERT_GT(gAllocations.load(), 0);  // the counting operator new is the one in use

  auto run = [&](int steps) {
    Vector3 target = walker.Position();
    for (int s = 0; s < steps; ++s) {
      target.x += 0.02f;  // keeps a kinematic body moving through the scene
      walker.MovePosition(target);
      // Settled but kept awake: sleeping pairs would hear no stays.
      for (RigidBody* b : boxes) b->WakeUp();
      world.Step(0.02f);
      RaycastHit hit;
      RaycastHit buffer[8];
      for (int r = 0; r < 10; ++r) {
        const Vector3 origin(static_cast<float>(r) * 0.7f, 10, 0);
        world.Raycast(origin, Vector3(0, -1, 0), hit, 20.0f);
        world.RaycastNonAlloc(origin, Vector3(0, -1, 0), buffer, 20.0f);
      }
    }
  };
  run(200);  // warm-up: buffers, pair caches and manifold pools reach their size
  const long callsBefore = zoneScript.calls + scripts[0]->calls;
  const long before = gAllocations.load();
  run(100);
  const long allocations = gAllocations.load() - before;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(zoneScript.calls + scripts[0]->calls, callsBefore + 100);  // callbacks ran meanwhile

  // The same holds through the frame loop's physics phase.
  rt.RunFrames(20, 0.02f);
  const long frameBefore = gAllocations.load();
  rt.RunFrames(50, 0.02f);
  EXPECT_EQ(gAllocations.load() - frameBefore, 0);

  // And once they sleep, their resting pairs carried over from step to step.
  for (int i = 0; i < 400 && !boxes.back()->IsSleeping(); ++i) rt.RunFrames(1, 0.02f);
  ASSERT_TRUE(boxes.back()->IsSleeping());
  rt.RunFrames(5, 0.02f);
  const long sleepBefore = gAllocations.load();
  rt.RunFrames(50, 0.02f);
  EXPECT_EQ(gAllocations.load() - sleepBefore, 0);
}

TEST_F(PhysicsTest, CouplingLimitWrittenEveryStepAllocatesNothing) {
  RigidBody& car = DynamicBox("Car", Vector3(0, 5, 0), Vector3(2, 1, 4), 1500.0f);
  car.SetKinematic(true);
  RigidBody& trailer = DynamicBox("Trailer", Vector3(0, 5, -5.0f), Vector3(2, 1, 4), 500.0f);
  trailer.SetUseGravity(false);
  auto& j = trailer.Owner().AddComponent<ConfigurableJoint>();
  j.SetConnectedBody(&car);
  for (JointAxis a : {JointAxis::X, JointAxis::Y, JointAxis::Z}) j.SetMotion(a, JointMotion::Limited);
  j.SetLinearLimitSpring(SoftJointLimitSpring{1e7f, 1e6f});
  auto run = [&](int steps) {
    for (int s = 0; s < steps; ++s) {
      const float limit = j.LinearLimit().limit;
      j.SetLinearLimit(SoftJointLimit{limit > 0.0f ? limit * 0.96f : 0.4f});
      world.Step(0.02f);
    }
  };
  run(50);
  const long before = gAllocations.load();
  run(100);
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_TRUE(j.IsBuilt());
}

}  // namespace
