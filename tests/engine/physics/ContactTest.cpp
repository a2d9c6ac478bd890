// Collision records and trigger callbacks: who hears what, and the sign conventions.
#include "PhysicsFixture.h"

#include <algorithm>
#include <functional>

#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

// Drives small physics scenes through the fixture's runtime in 0.02 s frames and checks which
// collision and trigger callbacks reach which objects. Each test places static boxes, moving
// bodies or a character mover, hangs PhysicsRecorder components on the objects of interest, runs
// frames, then reads the recorded calls back. A recorder logs strings such as "TriggerEnter:Zone",
// where the suffix names the other object of the pair, so renaming a scene object breaks the
// counts. Tests that compare stays take a count first, run more frames and check the difference.
TEST_F(PhysicsTest, CarIntoWallReportsRearwardRelativeVelocityNormalAndImpulseOnRoot) {
  StaticBox("Wall", Vector3(0, 1, 10), Vector3(10, 2, 1));
  SceneObject& car = Object("Car", Vector3(0, 1.0f, 0));
  auto& rb = car.AddComponent<RigidBody>();
  rb.SetMass(1200.0f);
  rb.SetUseGravity(false);
  SceneObject& body = Object("BodyMesh", Vector3(0.0f), &car);
  body.AddComponent<BoxCollider>().SetSize(Vector3(1.8f, 1.4f, 4.2f));
  auto& rootRec = car.AddComponent<PhysicsRecorder>();
  auto& childRec = body.AddComponent<PhysicsRecorder>();
  // The wall has no rigid body, so its recorder shows that a purely static object also receives
  // the collision.
  auto& wallRec = rt.FindObjectByName("Wall")->AddComponent<PhysicsRecorder>();
  rb.SetVelocity(Vector3(0, 0, 10));
  // Stops at the first enter. The front of the body box is 2.1 m ahead of the root and the wall
  // face is at z = 9.5, so contact comes near car z = 7.4, about 37 steps at 0.2 m each; 60 leaves
  // room.
  for (int i = 0; i < 60 && rootRec.enters.empty(); ++i) rt.RunFrames(1, 0.02f);
  ASSERT_EQ(rootRec.enters.size(), 1u);
  ASSERT_EQ(childRec.enters.size(), 1u);  // the collider's own object hears it too
  const Collision& c = rootRec.enters[0];
  EXPECT_EQ(c.sceneObject->Name(), "Wall");
  // The record describes the other side of the pair: null here because the wall is static, and the
  // car's body in the wall's own record below.
  EXPECT_EQ(c.rigidBody, nullptr);
  // Relative velocity is the other side's velocity minus the listener's: 0 - 10 = -10 along z for
  // the car, 10 - 0 = +10 for the wall.
  const Vector3 rel = car.GetTransform().InverseTransformDirection(c.relativeVelocity);
  EXPECT_NEAR(glm::length(c.relativeVelocity), 10.0f, 0.3f);
  EXPECT_LT(rel.z, -9.5f);  // rearward in the car's frame
  const Vector3 n = rootRec.enterNormals[0];
  EXPECT_LT(n.z, -0.9f);  // out of the wall, into the car
  EXPECT_LT(c.impulse.z, 0.0f);
  EXPECT_GT(glm::length(c.impulse), 1000.0f);  // ~1200 kg x up to 10 m/s
  // The wall hears the same pair from its side: flipped.
  ASSERT_EQ(wallRec.enters.size(), 1u);
  EXPECT_GT(wallRec.enters[0].relativeVelocity.z, 9.5f);
  EXPECT_GT(wallRec.enterNormals[0].z, 0.9f);
  EXPECT_EQ(wallRec.enters[0].rigidBody, &rb);
  // The wall is told of the car root that owns the body, not of the BodyMesh child that carries
  // the collider.
  EXPECT_EQ(wallRec.enters[0].sceneObject, &car);
}

// Relies on one fixed step per 0.02 s frame, so ten frames must add exactly ten stays. The box
// also has to be awake throughout, since a sleeping pair reports none.
TEST_F(PhysicsTest, ContinueRecordsEveryStepWhileTouchingThenOneExit) {
  Ground();
  RigidBody& box = DynamicBox("Box", Vector3(0, 0.6f, 0), Vector3(1.0f));
  auto& rec = box.Owner().AddComponent<PhysicsRecorder>();
  rt.RunFrames(20, 0.02f);
  ASSERT_EQ(rec.Count("CollisionEnter:Ground"), 1);
  const int stays = rec.Count("CollisionStay:Ground");
  rt.RunFrames(10, 0.02f);
  EXPECT_EQ(rec.Count("CollisionStay:Ground"), stays + 10);
  // At 8 m/s the box is still rising after the ten frames (0.2 s), about 1.4 m up, so it cannot
  // land again and add a second enter.
  box.SetVelocity(Vector3(0, 8, 0));
  rt.RunFrames(10, 0.02f);
  EXPECT_EQ(rec.Count("CollisionExit:Ground"), 1);
  EXPECT_EQ(rec.Count("CollisionEnter:Ground"), 1);
}

TEST_F(PhysicsTest, SleepingPairsHearNoStaysAndGoOnOrEndOnceWhenTheBodyWakes) {
  // A box rests on its own ground tile inside a static trigger zone until it
  // sleeps; then something wakes it. Asleep, neither pair hears a stay or an
  // exit; awake again, a pair it still touches goes on without a second enter,
  // and one it has left ends with one exit.
  struct Case {
    const char* name;
    std::function<void(Runtime&, RigidBody&, BoxCollider&)> wake;
    // Which pairs must end within the 30 frames after waking; a pair marked false must carry on
    // with fresh stays instead.
    bool leavesGround, leavesZone;
  };
  const Case cases[] = {
      {"pushed", [](Runtime&, RigidBody& b, BoxCollider&) { b.AddForce(Vector3(0.5f, 0, 0), ForceMode::VelocityChange); },
       false, false},
      {"hit by a falling box",
       [](Runtime& rt, RigidBody& b, BoxCollider&) {
         SceneObject& o = rt.ActiveScene().CreateObject("Falling");
         // Leaves a 0.6 m gap between the two boxes (1.5 - 0.4 - 0.5), so the hit comes about 0.35
         // s, or 18 steps, after the spawn.
         o.GetTransform().SetPosition(b.Position() + Vector3(0, 1.5f, 0));
         o.AddComponent<BoxCollider>().SetSize(Vector3(0.8f));
         o.AddComponent<RigidBody>();
       },
       false, false},
      {"teleported away", [](Runtime&, RigidBody& b, BoxCollider&) { b.SetPosition(b.Position() + Vector3(0, 30, 0)); },
       true, true},
      {"ground removed", [](Runtime&, RigidBody&, BoxCollider& g) { g.SetEnabled(false); }, true, false},
  };
  std::vector<RigidBody*> boxes;
  std::vector<BoxCollider*> grounds;
  std::vector<PhysicsRecorder*> boxRecs, zoneRecs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The 20 m spacing keeps the 8 m tiles and 6 m zones of different cases from touching, so all
    // cases can share one world.
    const float x = 20.0f * static_cast<float>(i);
    grounds.push_back(&StaticBox("Ground", Vector3(x, -0.5f, 0), Vector3(8, 1, 8)));
    auto& zone = StaticBox("Zone", Vector3(x, 0, 0), Vector3(6, 6, 6));
    // Made a trigger before any frame runs, so the box placed inside it is never pushed out as if
    // from a solid.
    zone.SetTrigger(true);
    zoneRecs.push_back(&zone.Owner().AddComponent<PhysicsRecorder>());
    boxes.push_back(&DynamicBox("Box", Vector3(x, 0.5f, 0), Vector3(1.0f)));
    boxRecs.push_back(&boxes.back()->Owner().AddComponent<PhysicsRecorder>());
  }
  auto allAsleep = [&] { return std::all_of(boxes.begin(), boxes.end(), [](RigidBody* b) { return b->IsSleeping(); }); };
  for (int i = 0; i < 500 && !allAsleep(); ++i) rt.RunFrames(1, 0.02f);
  ASSERT_TRUE(allAsleep());
  // One further frame before the snapshot keeps callbacks from the step in which the last box fell
  // asleep out of the sleeping period.
  rt.RunFrames(1, 0.02f);
  std::vector<std::vector<std::string>> asleep;
  for (PhysicsRecorder* r : boxRecs) asleep.push_back(r->calls);
  const std::vector<int> zoneCalls = [&] {
    std::vector<int> n;
    for (PhysicsRecorder* z : zoneRecs) n.push_back(static_cast<int>(z->calls.size()));
    return n;
  }();
  rt.RunFrames(25, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(boxRecs[i]->calls, asleep[i]) << cases[i].name << ": a sleeping box heard something";
    EXPECT_EQ(static_cast<int>(zoneRecs[i]->calls.size()), zoneCalls[i]) << cases[i].name;
    // No frame runs between these calls, so all boxes are disturbed at the same moment and get the
    // same 30 frames afterwards.
    cases[i].wake(rt, *boxes[i], *grounds[i]);
  }
  rt.RunFrames(30, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const PhysicsRecorder& box = *boxRecs[i];
    EXPECT_FALSE(boxes[i]->IsSleeping()) << c.name;
    EXPECT_EQ(box.Count("CollisionEnter:Ground"), 1) << c.name;
    EXPECT_EQ(box.Count("CollisionExit:Ground"), c.leavesGround ? 1 : 0) << c.name;
    EXPECT_EQ(box.Count("TriggerEnter:Zone"), 1) << c.name;
    // With its ground gone the box falls only about 1.8 m in 0.6 s, to y = -1.3, and the zone
    // reaches down to -3, so that case keeps its trigger pair.
    EXPECT_EQ(box.Count("TriggerExit:Zone"), c.leavesZone ? 1 : 0) << c.name;
    EXPECT_EQ(zoneRecs[i]->Count("TriggerExit:Box"), c.leavesZone ? 1 : 0) << c.name;
    // The pairs it kept report again.
    const auto stays = [&](const std::string& call) {
      // Subtracts the stays logged before the wake-up, leaving those sent since.
      return box.Count(call) - static_cast<int>(std::count(asleep[i].begin(), asleep[i].end(), call));
    };
    if (!c.leavesGround) {
      // The bound is 10 rather than 30 because a box may wake late: one hit after about 18 of the
      // 30 steps has only some 12 left to report.
      EXPECT_GE(stays("CollisionStay:Ground"), 10) << c.name;
    }
    if (!c.leavesZone) {
      EXPECT_GE(stays("TriggerStay:Zone"), 10) << c.name;
    }
  }
  // Index 1 is the falling-box case, so reordering the table means changing this too.
  EXPECT_EQ(boxRecs[1]->Count("CollisionEnter:Falling"), 1);  // the hit itself is heard
}

// The car carries two colliders under one body: its solid box and a larger child trigger. The zone
// tells them apart by object name, while the car's recorder hears both as "Zone" and so counts
// double.
TEST_F(PhysicsTest, ChildTriggerEnteringStaticZoneCallsBothSidesStayEveryStepExitOnce) {
  SceneObject& zone = Object("Zone", Vector3(0, 0, 10));
  auto& zoneBox = zone.AddComponent<BoxCollider>();
  zoneBox.SetSize(Vector3(4, 4, 4));
  zoneBox.SetTrigger(true);
  auto& zoneRec = zone.AddComponent<PhysicsRecorder>();

  SceneObject& car = Object("Car", Vector3(0.0f));
  car.AddComponent<BoxCollider>().SetSize(Vector3(1.0f));
  auto& rb = car.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  SceneObject& ai = Object("AIBox", Vector3(0.0f), &car);
  auto& aiBox = ai.AddComponent<BoxCollider>();
  aiBox.SetSize(Vector3(1.5f));
  aiBox.SetTrigger(true);
  auto& carRec = car.AddComponent<PhysicsRecorder>();
  EXPECT_EQ(aiBox.AttachedRigidBody(), &rb);

  rb.SetVelocity(Vector3(0, 0, 5));
  int steps = 0;
  while (zoneRec.Count("TriggerEnter:AIBox") == 0 && steps < 200) rt.RunFrames(1, 0.02f), ++steps;
  ASSERT_EQ(zoneRec.Count("TriggerEnter:AIBox"), 1);
  // Only the child trigger is in so far: its front is 0.75 m ahead of the car's centre against 0.5
  // m for the solid box, which follows 0.25 m, or about three steps, later.
  EXPECT_EQ(carRec.Count("TriggerEnter:Zone"), 1);  // heard through the child trigger's body
  rt.RunFrames(10, 0.02f);
  // Ten in total after ten more frames, so the step that brought the enter sent no stay of its
  // own.
  EXPECT_EQ(zoneRec.Count("TriggerStay:AIBox"), 10);
  EXPECT_EQ(carRec.Count("TriggerEnter:Zone"), 2);  // the car's own solid box entered too
  // The trigger's rear clears the zone at z = 12.75, about 55 steps after it entered; 200 steps
  // carry both colliders well past.
  rt.RunFrames(200, 0.02f);
  EXPECT_EQ(zoneRec.Count("TriggerExit:AIBox"), 1);
  EXPECT_EQ(carRec.Count("TriggerExit:Zone"), 2);
  EXPECT_EQ(zoneRec.Count("TriggerEnter:AIBox"), 1);
  // A trigger with no force: the car kept its speed.
  EXPECT_NEAR(rb.Velocity().z, 5.0f, 1e-3f);
}

// Here the whole object is deactivated while it sits inside the zone; the body never moves, so the
// exit can come only from that.
TEST_F(PhysicsTest, DisablingAnOverlappingColliderSendsExit) {
  SceneObject& zone = Object("Zone", Vector3(0.0f));
  auto& zoneBox = zone.AddComponent<BoxCollider>();
  zoneBox.SetSize(Vector3(4.0f));
  zoneBox.SetTrigger(true);
  auto& zoneRec = zone.AddComponent<PhysicsRecorder>();
  RigidBody& walker = DynamicBox("Walker", Vector3(0.0f), Vector3(0.5f));
  walker.SetKinematic(true);  // kinematic bodies take part in triggers
  rt.RunFrames(3, 0.02f);
  ASSERT_EQ(zoneRec.Count("TriggerEnter:Walker"), 1);
  walker.Owner().SetActive(false);
  rt.RunFrames(2, 0.02f);
  EXPECT_EQ(zoneRec.Count("TriggerExit:Walker"), 1);
  const int stays = zoneRec.Count("TriggerStay:Walker");
  rt.RunFrames(3, 0.02f);
  EXPECT_EQ(zoneRec.Count("TriggerStay:Walker"), stays);
}

// The rock lies wholly inside the zone, so the silence comes from neither side having a moving
// body, not from a lack of overlap.
TEST_F(PhysicsTest, StaticTriggerAndStaticColliderNeverPair) {
  auto& zone = StaticBox("Zone", Vector3(0.0f), Vector3(4.0f));
  zone.SetTrigger(true);
  auto& rec = zone.Owner().AddComponent<PhysicsRecorder>();
  StaticBox("Rock", Vector3(0.0f), Vector3(1.0f));
  rt.RunFrames(5, 0.02f);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(PhysicsTest, RemovingAnOverlappingColliderSendsOneExitToTheRemainingSide) {
  // Whichever way a collider leaves the world, the zone hears one exit and no more stays.
  struct Case {
    const char* name;
    std::function<void(Runtime&, BoxCollider&)> remove;
  };
  const Case cases[] = {
      {"disable collider", [](Runtime&, BoxCollider& c) { c.SetEnabled(false); }},
      {"destroy collider", [](Runtime& rt, BoxCollider& c) { rt.Destroy(c); }},
      {"deactivate object", [](Runtime&, BoxCollider& c) { c.Owner().SetActive(false); }},
      {"destroy object", [](Runtime& rt, BoxCollider& c) { rt.Destroy(c.Owner()); }},
  };
  std::vector<PhysicsRecorder*> zones;
  // Two of the cases destroy the collider, so these pointers must not be used after the removal
  // loop.
  std::vector<BoxCollider*> walkers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto& zone = StaticBox("Zone", Vector3(10.0f * static_cast<float>(i), 0, 0), Vector3(4.0f));
    zone.SetTrigger(true);
    zones.push_back(&zone.Owner().AddComponent<PhysicsRecorder>());
    RigidBody& walker = DynamicBox("Walker", Vector3(10.0f * static_cast<float>(i), 0, 0), Vector3(0.5f));
    // Without gravity the walkers stay at the centre of their zones, so an exit can only be the
    // result of the removal.
    walker.SetUseGravity(false);
    walkers.push_back(walker.Owner().GetComponent<BoxCollider>());
  }
  rt.RunFrames(3, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_EQ(zones[i]->Count("TriggerEnter:Walker"), 1) << cases[i].name;
    cases[i].remove(rt, *walkers[i]);
  }
  std::vector<int> stays;
  // Lets the removals and their exits come through before the stay counts are taken as the
  // baseline.
  rt.RunFrames(2, 0.02f);
  for (PhysicsRecorder* z : zones) stays.push_back(z->Count("TriggerStay:Walker"));
  rt.RunFrames(3, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(zones[i]->Count("TriggerExit:Walker"), 1) << cases[i].name;
    EXPECT_EQ(zones[i]->Count("TriggerStay:Walker"), stays[i]) << cases[i].name;
  }
}

// The hero has a CharacterMover but no RigidBody or collider of its own added here, yet the static
// zone must still pair with it.
TEST_F(PhysicsTest, CapsuleMoverCountsAsABodyForTriggers) {
  Ground();
  auto& zone = StaticBox("Crossing", Vector3(0, 1, 3), Vector3(4, 2, 2));
  zone.SetTrigger(true);
  auto& rec = zone.Owner().AddComponent<PhysicsRecorder>();
  SceneObject& hero = Object("Hero", Vector3(0, 0.05f, 0));
  hero.AddComponent<CharacterMover>().SetCenter(Vector3(0, 1, 0));
  // Three seconds at 3 m/s cover about 9 m, and the zone spans z = 2 to 4, so the hero walks right
  // through and ends clear of it.
  for (int i = 0; i < 150; ++i) {
    hero.GetComponent<CharacterMover>()->SimpleMove(Vector3(0, 0, 3));
    rt.RunFrame(0.02f);
  }
  EXPECT_EQ(rec.Count("TriggerEnter:Hero"), 1);
  EXPECT_EQ(rec.Count("TriggerExit:Hero"), 1);
}

}  // namespace
