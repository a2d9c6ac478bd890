// The layer matrix per collider (inside compounds too), for collisions, triggers,
// rays and the capsule mover, and a joint's collide-with-connected-body override.
#include "PhysicsFixture.h"

#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr int cLayerA = 8;
constexpr int cLayerB = 9;  // A and B do not collide

class LayerTest : public PhysicsTest {
 protected:
  void SetUp() override { world.SetLayerCollision(cLayerA, cLayerB, false); }
};

TEST_F(LayerTest, EachColliderFiltersByItsOwnObjectsLayer) {
  // Bodies whose root object sits on one layer and whose colliders sit on others,
  // all dropped together onto a floor on layer B. The rest height tells which
  // collider touched the floor: the upper box rests at 0.5, the lower one at 1.5.
  struct Case {
    const char* name;
    int bodyLayer;
    int upperLayer;  ///< -1: no upper box
    int lowerLayer;  ///< -1: no lower box
    float restY;     ///< NAN: falls through
  };
  const float fall = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"single collider on a colliding layer under a filtered root", cLayerA, 0, -1, 0.5f},
      {"single collider on a filtered layer under a colliding root", 0, cLayerA, -1, fall},
      {"compound: lower box filtered, upper box collides", 0, 0, cLayerA, 0.5f},
      {"compound: both collide", cLayerA, 0, 0, 1.5f},
      {"compound: both filtered", 0, cLayerA, cLayerA, fall},
  };
  auto& floor = StaticBox("Floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
  floor.Owner().SetLayer(cLayerB);
  std::vector<RigidBody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SceneObject& root = Object(c.name, Vector3(4.0f * static_cast<float>(i), 3, 0));
    root.SetLayer(c.bodyLayer);
    if (c.upperLayer >= 0) {
      SceneObject& upper = Object("Upper", Vector3(0.0f), &root);
      upper.SetLayer(c.upperLayer);
      upper.AddComponent<BoxCollider>();
    }
    if (c.lowerLayer >= 0) {
      SceneObject& lower = Object("Lower", Vector3(0, -1, 0), &root);
      lower.SetLayer(c.lowerLayer);
      lower.AddComponent<BoxCollider>();
    }
    bodies.push_back(&root.AddComponent<RigidBody>());
  }
  rt.RunFrames(100, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float y = bodies[i]->GetTransform().Position().y;
    if (std::isnan(cases[i].restY)) {
      EXPECT_LT(y, -3.0f) << cases[i].name;
    } else {
      EXPECT_NEAR(y, cases[i].restY, 0.05f) << cases[i].name;
    }
  }
}

TEST_F(LayerTest, TriggersRaysAndTheMoverFilterPerCollider) {
  // A car on layer 0 with a solid child on layer 0 and an AI trigger on layer A,
  // driving through a trigger zone on layer B: the zone hears only the solid box.
  SceneObject& zone = Object("Zone", Vector3(0, 0, 6));
  zone.SetLayer(cLayerB);
  auto& zoneBox = zone.AddComponent<BoxCollider>();
  zoneBox.SetSize(Vector3(4.0f));
  zoneBox.SetTrigger(true);
  auto& zoneRec = zone.AddComponent<PhysicsRecorder>();
  SceneObject& car = Object("Car", Vector3(0.0f));
  SceneObject& shell = Object("Shell", Vector3(0.0f), &car);
  shell.AddComponent<BoxCollider>();
  SceneObject& ai = Object("AIBox", Vector3(0.0f), &car);
  ai.SetLayer(cLayerA);
  auto& aiBox = ai.AddComponent<BoxCollider>();
  aiBox.SetSize(Vector3(1.5f));
  aiBox.SetTrigger(true);
  SceneObject& mirror = Object("Mirror", Vector3(2, 0, 0), &car);
  mirror.SetLayer(2);  // the ignore-ray-cast layer
  mirror.AddComponent<BoxCollider>();
  auto& rb = car.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  rb.SetVelocity(Vector3(0, 0, 5));
  rt.RunFrames(100, 0.02f);  // through the zone and out
  EXPECT_EQ(zoneRec.Count("TriggerEnter:Shell"), 1);
  EXPECT_EQ(zoneRec.Count("TriggerExit:Shell"), 1);
  EXPECT_EQ(zoneRec.Count("TriggerEnter:AIBox"), 0);
  EXPECT_EQ(zoneRec.Count("TriggerEnter:Mirror"), 1);

  // Rays filter each child of the compound by the mask: the mirror on layer 2 is
  // skipped by the default mask but found with every layer.
  rb.SetVelocity(Vector3(0.0f));
  const Vector3 carPos = car.GetTransform().Position();
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast(carPos + Vector3(2, 10, 0), Vector3(0, -1, 0), hit, 20.0f));
  ASSERT_TRUE(world.Raycast(carPos + Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 20.0f));
  EXPECT_EQ(hit.collider, &aiBox);  // triggers are hit by default; the AI box on layer A is in the default mask
  ASSERT_TRUE(world.Raycast(carPos + Vector3(2, 10, 0), Vector3(0, -1, 0), hit, 20.0f, LayerMask::All(),
                            TriggerQuery::Ignore));
  EXPECT_EQ(hit.collider->Owner().Name(), "Mirror");
  EXPECT_EQ(hit.rigidBody, &rb);

  // The capsule mover walks through a wall on a layer it does not collide with.
  Ground();
  StaticBox("Wall", Vector3(20, 1, 2), Vector3(4, 2, 0.5f)).Owner().SetLayer(cLayerB);
  SceneObject& hero = Object("Hero", Vector3(20, 0.05f, 0));
  hero.SetLayer(cLayerA);
  auto& mover = hero.AddComponent<CharacterMover>();
  mover.SetCenter(Vector3(0, 1, 0));
  for (int i = 0; i < 100; ++i) {
    mover.SimpleMove(Vector3(0, 0, 3));
    rt.RunFrame(0.02f);
  }
  EXPECT_GT(hero.GetTransform().Position().z, 4.0f);
}

TEST_F(LayerTest, JointCollisionFlagOverridesTheMatrixForItsPair) {
  // A box resting on a kinematic block, joined by a joint with every axis free
  // (so only the collision rule acts). The flag on: it rests even across
  // filtered layers; off (the default): it falls through, even on layers that
  // collide. Turning the flag off live drops a resting box.
  struct Case {
    bool layersCollide;
    bool enableCollision;
  };
  const Case cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  std::vector<RigidBody*> boxes;
  std::vector<ConfigurableJoint*> joints;
  std::vector<PhysicsRecorder*> recs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 4.0f * static_cast<float>(i);
    RigidBody& block = DynamicBox("Block", Vector3(x, 0, 0), Vector3(1.0f));
    block.SetKinematic(true);
    block.Owner().SetLayer(cLayerA);
    RigidBody& box = DynamicBox("Box", Vector3(x, 1.02f, 0), Vector3(1.0f));
    box.Owner().SetLayer(cases[i].layersCollide ? cLayerA : cLayerB);
    auto& joint = box.Owner().AddComponent<ConfigurableJoint>();
    joint.SetEnableCollision(cases[i].enableCollision);
    joint.SetConnectedBody(&block);
    boxes.push_back(&box);
    joints.push_back(&joint);
    recs.push_back(&box.Owner().AddComponent<PhysicsRecorder>());
  }
  rt.RunFrames(40, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float y = boxes[i]->GetTransform().Position().y;
    SCOPED_TRACE(testing::Message() << "layers collide " << cases[i].layersCollide << ", flag "
                                    << cases[i].enableCollision);
    if (cases[i].enableCollision) {
      EXPECT_NEAR(y, 1.0f, 0.05f);
      EXPECT_EQ(recs[i]->Count("CollisionEnter:Block"), 1);
      joints[i]->SetEnableCollision(false);
    } else {
      EXPECT_LT(y, -1.0f);
      EXPECT_EQ(recs[i]->Count("CollisionEnter:Block"), 0);
    }
  }
  rt.RunFrames(40, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_LT(boxes[i]->GetTransform().Position().y, -1.0f) << i;
}

}  // namespace
