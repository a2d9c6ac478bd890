// A generated pedestrian hit by a car, through the real frame loop and
// physics: the effect and the ragdoll come once, only for colliders tagged
// "Car"; the pedestrian is removed after its time and exactly one new one is
// queued on the lane it walked; and a hit pedestrian never holds a crossing
// approach or the walkers behind it for ever.
#include <cmath>

#include "TrafficFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/traffic/NPCStats.h"
#include "game/traffic/SemaphoreMovementSide.h"
#include "kits/crowd/SpawnPoint.h"
#include "kits/crowd/WalkPath.h"

namespace rovan_test {
namespace {

using engine::Vector3;
using Rovan::NPCStats;
using Rovan::SemaphoreMovementSide;
using engine::crowd::Walker;
using engine::crowd::WalkPath;

class PedestrianHitTest : public TrafficTest {
 protected:
  PedestrianHitTest() {
    Rovan::RegisterGameTypes();
    engine::RenderSystem::Of(rt);  // mesh loaders, null backend
    engine::AudioSystem::Install(rt, std::make_unique<engine::NullAudioBackend>());
    auto& ground = Object("Ground").AddComponent<engine::BoxCollider>();
    ground.SetSize(Vector3(200.0f, 1.0f, 200.0f));
    ground.SetCenter(Vector3(0.0f, -0.5f, 0.0f));
  }

  /// A straight two-lane street along +z from the origin, 40 m long, whose
  /// spawn points copy the given pedestrian template.
  WalkPath& Street(const std::string& name, float x = 0.0f) {
    engine::SceneObject& o = Object(name);
    o.SetActive(false);
    WalkPath& p = o.AddComponent<WalkPath>();
    p.Points = {Vector3(x, 0, 0), Vector3(x, 0, 40)};
    p.Lanes = 2;
    o.SetActive(true);
    return p;
  }

  /// A copy of a generated pedestrian on a lane at a distance; `fields`
  /// changes its NPCStats before it is created, as a scene override would.
  Walker& Pedestrian(WalkPath& path, int lane, float distance, const engine::Json& fields = engine::Json::object()) {
    auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Pedestrian1.json");
    if (!tmpl) throw std::runtime_error("generated/templates/Pedestrian1.json is missing: contentgen did not run");
    engine::SceneObject& holder = Object("Holder");
    holder.SetActive(false);
    engine::SceneObject* p = engine::Instantiate(*tmpl, &holder.GetTransform());
    auto* stats = p->GetComponent<NPCStats>();
    const engine::ComponentType& type = stats->Type();
    engine::LoadContext ctx;
    engine::LoadFields(type.fields, type.self(stats), fields, ctx, type.name);
    EXPECT_EQ(ctx.ErrorCount(), 0);
    Walker* w = p->GetComponent<Walker>();
    w->Path = &path;
    w->Lane = lane;
    w->StartDistance = distance;
    p->GetTransform().SetParent(nullptr, false);
    rt.Destroy(holder);
    if (path.Templates.empty()) path.Templates.emplace_back(&tmpl->Root());
    return *w;
  }

  /// A 1.2 t box tagged `tag` that flies at `speed` m/s along -x from x0
  /// towards the street at the height of a car's body (without gravity, so no
  /// friction slows it).
  engine::RigidBody& Car(const std::string& tag, float x0, float z, float speed) {
    engine::SceneObject& o = Object("Car " + tag);
    o.SetTag(tag);
    o.GetTransform().SetPosition(Vector3(x0, 0.85f, z));
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(Vector3(4.0f, 1.1f, 1.8f));
    auto& body = o.AddComponent<engine::RigidBody>();
    body.SetMass(1200.0f);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3(-speed, 0.0f, 0.0f));
    return body;
  }

  /// A generated catalogue car as a scene places it: its root tagged
  /// "Player", standing on its wheels at (x0, 0, z) facing -x, rolling at
  /// `speed` m/s towards the street.
  engine::SceneObject& PlayerCar(const char* model, float x0, float z, float speed) {
    const std::string file = std::string("generated/templates/") + model + ".json";
    auto* tmpl = rt.Assets().Load<engine::Template>(file);
    if (!tmpl) throw std::runtime_error(file + " is missing: contentgen did not run");
    engine::SceneObject& holder = Object("Holder");
    holder.SetActive(false);
    engine::SceneObject* car = engine::Instantiate(*tmpl, &holder.GetTransform());
    car->SetTag("Player");
    car->GetTransform().SetPositionAndRotation(Vector3(x0, 0.0f, z),
                                               glm::angleAxis(glm::radians(-90.0f), Vector3(0, 1, 0)));
    car->GetTransform().SetParent(nullptr, true);
    rt.Destroy(holder);
    car->GetComponent<engine::RigidBody>()->SetVelocity(Vector3(-speed, 0.0f, 0.0f));
    return *car;
  }

  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / cDt + 0.5f); ++i) Frame();
  }
  static int Kinematic(const engine::SceneObject& o) {
    int n = 0;
    for (auto* b : o.GetComponentsInChildren<engine::RigidBody>(engine::Inactive::Include)) n += b->IsKinematic();
    return n;
  }
};

TEST_F(PedestrianHitTest, OnlyACarTurnsThePedestrianIntoARagdollAndOnlyOnce) {
  WalkPath& street = Street("Street");
  struct Case {
    const char* tag;
    float z;
    bool hit;
  };
  const Case cases[] = {{"Car", 5.0f, true}, {"Player", 15.0f, false}, {"Untagged", 25.0f, false}};
  std::vector<Walker*> walkers;
  for (const Case& c : cases) {
    walkers.push_back(&Pedestrian(street, 0, c.z, {{"destroy", false}}));
    // Arrives after half a second, when the pedestrian has walked 0.5 m on.
    Car(c.tag, 8.0f, c.z + 0.5f, 10.0f);
  }
  Run(0.2f);
  for (Walker* w : walkers) {
    ASSERT_EQ(Kinematic(w->Owner()), 10) << "the root and nine limbs are kinematic while walking";
    ASSERT_FALSE(w->Owner().GetTransform().Find("Ragdoll")->Owner().ActiveSelf()) << "the ragdoll is out of the world";
    EXPECT_FALSE(w->Owner().GetComponent<NPCStats>()->IsHit());
  }
  Run(1.0f);
  for (size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(cases[i].tag);
    engine::SceneObject& o = walkers[i]->Owner();
    NPCStats& stats = *o.GetComponent<NPCStats>();
    EXPECT_EQ(stats.IsHit(), cases[i].hit);
    const auto* blood = o.GetTransform().Find("Blood")->Owner().GetComponent<engine::ParticleSystem>();
    const auto* cry = o.GetTransform().Find("Cry")->Owner().GetComponent<engine::AudioSource>();
    if (!cases[i].hit) {
      EXPECT_FALSE(blood->IsPlaying());
      EXPECT_FALSE(cry->IsPlaying());
      EXPECT_TRUE(walkers[i]->Enabled());
      EXPECT_GT(walkers[i]->currentSpeed(), 1.0f) << "walks on";
      continue;
    }
    EXPECT_TRUE(blood->IsPlaying()) << "bleeding for 2 s";
    EXPECT_GT(blood->ParticleCount(), 0);
    EXPECT_EQ(o.GetComponent<engine::RigidBody>(), nullptr) << "the root body is gone";
    EXPECT_EQ(o.GetComponent<engine::Collider>(), nullptr) << "and its trigger";
    EXPECT_EQ(Kinematic(o), 0) << "every limb is physics-driven";
    EXPECT_FALSE(o.GetComponent<engine::Animator>()->Enabled());
    EXPECT_FALSE(walkers[i]->Enabled());
    EXPECT_FALSE(o.GetComponent<engine::crowd::PeopleController>()->Enabled());
    // The ragdoll took the visible parts over: the thigh shown hangs under its body.
    EXPECT_TRUE(o.GetTransform().Find("Ragdoll")->Owner().ActiveInHierarchy());
    EXPECT_NE(o.GetTransform().Find("Ragdoll/ThighL/ThighL"), nullptr);
  }
  // A second car into the ragdoll after the blood stopped: nothing starts again.
  engine::SceneObject& victim = walkers[0]->Owner();
  const auto* blood = victim.GetTransform().Find("Blood")->Owner().GetComponent<engine::ParticleSystem>();
  Run(1.5f);
  EXPECT_FALSE(blood->IsPlaying()) << "stopped 2 s after the hit";
  const Vector3 hips = victim.GetTransform().Find("Ragdoll/Hips")->Position();
  EXPECT_LT(hips.y, 0.5f) << "the ragdoll fell: the hips are well below where they ride walking";
  EXPECT_LT(hips.x, -1.0f) << "thrown along the car's way";
  Car("Car", hips.x + 12.0f, hips.z, 10.0f);
  Run(2.0f);
  EXPECT_FALSE(blood->IsPlaying());
  EXPECT_TRUE(victim.IsAlive()) << "destroy is off: the ragdoll stays";
  EXPECT_EQ(street.spawnPoint(0)->PendingSpawns() + street.spawnPoint(0)->SpawnedCount(), 0);
}

TEST_F(PedestrianHitTest, RemovedAfterItsTimeWithOneNewPedestrianQueuedOnItsLane) {
  WalkPath& street = Street("Street");
  Walker& w = Pedestrian(street, 1, 30.0f, {{"destroy", true}, {"timeToDestroy", 5.0f}});
  engine::Ref<engine::SceneObject> victim(&w.Owner());
  // Lane 1 walks -z from z = 40: 30 m along is z = 10, 0.5 m more by the hit.
  Car("Car", 8.0f, 9.5f, 10.0f);
  float hitAt = -1.0f;
  for (int i = 0; i < static_cast<int>(3.0f / cDt) && hitAt < 0.0f; ++i) {
    Frame();
    if (victim->GetComponent<NPCStats>()->IsHit()) hitAt = Now();
  }
  ASSERT_GT(hitAt, 0.0f) << "the car reached the pedestrian";
  engine::crowd::SpawnPoint& lane1 = *street.spawnPoint(1);
  engine::crowd::SpawnPoint& lane0 = *street.spawnPoint(0);
  while (Now() < hitAt + 4.9f) Frame();
  EXPECT_TRUE(victim) << "still lying there at 4.9 s";
  EXPECT_EQ(lane1.PendingSpawns(), 0);
  while (Now() < hitAt + 5.1f) Frame();
  EXPECT_FALSE(victim) << "removed at 5 s";
  EXPECT_EQ(lane1.PendingSpawns() + lane1.SpawnedCount(), 1) << "one pedestrian queued on the lane it walked";
  EXPECT_EQ(lane0.PendingSpawns() + lane0.SpawnedCount(), 0);
  Run(3.0f);
  EXPECT_EQ(lane1.SpawnedCount(), 1);
  EXPECT_EQ(lane1.PendingSpawns(), 0);
  const engine::crowd::PathLane* lane = street.GetLane(1);
  ASSERT_EQ(lane->walkers.size(), 1u);
  EXPECT_TRUE(lane->walkers[0]->Enabled());
  EXPECT_GT(lane->walkers[0]->Distance(), 1.0f) << "the newcomer walks from the lane's start";
}

/// The player's generated vehicles, cars and the motorbike alike.
class PlayerVehicleHitTest : public PedestrianHitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayerVehicleHitTest, ThePlayersCatalogueVehicleHitsAPedestrianAsTrafficDoes) {
  WalkPath& street = Street("Street");
  Walker& w = Pedestrian(street, 0, 5.0f, {{"destroy", true}, {"timeToDestroy", 3.0f}});
  engine::Ref<engine::SceneObject> victim(&w.Owner());
  // 20 km/h from 8 m out: the bumper reaches the lane in about a second, by
  // when the pedestrian has walked about a metre on.
  engine::SceneObject& car = PlayerCar(GetParam(), 8.0f, 6.0f, 20.0f / 3.6f);
  EXPECT_TRUE(car.CompareTag("Player")) << "the root keeps the tag that picks the player's car";
  // Every solid collider of the car, body boxes and loose panels' hulls alike
  // (the controller's AI-detection trigger is no part of the body).
  for (const auto* c : car.GetComponentsInChildren<engine::Collider>(engine::Inactive::Include))
    if (!c->IsTrigger()) {
      EXPECT_TRUE(c->Owner().CompareTag("Car")) << c->Owner().Name();
    }
  float hitAt = -1.0f;
  for (int i = 0; i < static_cast<int>(3.0f / cDt) && hitAt < 0.0f; ++i) {
    Frame();
    if (victim->GetComponent<NPCStats>()->IsHit()) hitAt = Now();
  }
  ASSERT_GT(hitAt, 0.0f) << "the car reached the pedestrian and turned it into a ragdoll";
  EXPECT_EQ(Kinematic(*victim), 0) << "every limb is physics-driven";
  EXPECT_FALSE(w.Enabled());
  Run(4.0f);
  EXPECT_FALSE(victim) << "removed after its time";
  engine::crowd::SpawnPoint& lane0 = *street.spawnPoint(0);
  EXPECT_EQ(lane0.PendingSpawns() + lane0.SpawnedCount(), 1) << "exactly one replacement queued on its lane";
}
INSTANTIATE_TEST_SUITE_P(Models, PlayerVehicleHitTest, ::testing::Values("Hatchback", "Bike"));

TEST_F(PedestrianHitTest, AHitPedestrianNeverHoldsTheCrossingOrTheWalkersBehind) {
  WalkPath& street = Street("Street");
  // An approach volume 6 m long over the street from z = 7 to 13.
  engine::SceneObject& a = Object("Approach");
  a.SetActive(false);
  a.GetTransform().SetPosition(Vector3(0.0f, 1.0f, 10.0f));
  auto& box = a.AddComponent<engine::BoxCollider>();
  box.SetSize(Vector3(4.0f, 2.0f, 6.0f));
  box.SetTrigger(true);
  auto& side = a.AddComponent<SemaphoreMovementSide>();
  a.SetActive(true);
  Walker& front = Pedestrian(street, 0, 7.0f, {{"destroy", true}, {"timeToDestroy", 3.0f}});
  Walker& behind = Pedestrian(street, 0, 0.0f);
  const engine::Ref<Walker> frontRef(&front);
  Car("Car", 8.0f, 7.5f, 10.0f);
  Run(0.4f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 1) << "the front pedestrian walked in";
  Run(0.6f);
  ASSERT_TRUE(front.Owner().GetComponent<NPCStats>()->IsHit());
  EXPECT_EQ(side.RoamersOnCrosswalk(), 0) << "the ragdoll lying in the volume is not counted";
  Run(3.0f);
  EXPECT_FALSE(frontRef) << "removed";
  Run(3.0f);
  EXPECT_EQ(side.RoamersOnCrosswalk(), 1) << "the one behind walked in";
  EXPECT_TRUE(behind.insideCrossing);
  Run(6.0f);
  EXPECT_GT(behind.Distance(), 15.0f) << "the walker behind went on past the ragdoll";
  EXPECT_FALSE(behind.insideCrossing) << "and out of the volume";
}

}  // namespace
}  // namespace rovan_test
