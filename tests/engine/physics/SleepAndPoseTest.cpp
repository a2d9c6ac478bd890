// Bodies that sleep or are carried by a moving parent keep their drawn pose and
// their simulated pose together; when bodies without wheels fall asleep; and
// sleeping bodies that lose the ground under them wake up.
#include "PhysicsFixture.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/physics/WheelCollider.h"

using namespace engine;
using namespace engine::test;

namespace {

TEST_F(PhysicsTest, ChildBodiesOfAMovingParentKeepDrawnAndSimulatedPoseTogether) {
  // A parent glides 5 m in 1 s carrying a child body 3 m above it (no contact).
  // A sleeping dynamic child stays where it is in the world, so its transform
  // is written back against the parent's motion; a kinematic child moves with
  // its parent, Bullet body included. Either way a ray cast at the drawn
  // position hits the child.
  struct Case {
    const char* name;
    bool kinematic;
    float expectedX;  ///< world x of the child after the glide, from its start
  };
  const Case cases[] = {{"sleeping child", false, 0.0f}, {"kinematic child", true, 5.0f}};
  struct Built {
    RigidBody* parent;
    RigidBody* child;
    float x0;
  };
  std::vector<Built> built;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x0 = 20.0f * static_cast<float>(i);
    RigidBody& parent = DynamicBox("Carrier", Vector3(x0, 10, 0), Vector3(1.0f), 100.0f);
    parent.SetUseGravity(false);
    SceneObject& panel = Object(std::string("Panel") + (cases[i].kinematic ? "K" : "S"), Vector3(0, 3, 0), &parent.Owner());
    panel.AddComponent<BoxCollider>().SetSize(Vector3(0.5f));
    auto& child = panel.AddComponent<RigidBody>();
    child.SetUseGravity(false);
    child.SetKinematic(cases[i].kinematic);
    built.push_back({&parent, &child, x0});
  }
  rt.RunFrames(1, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].kinematic) built[i].child->Sleep();
    built[i].parent->SetVelocity(Vector3(5, 0, 0));
  }
  rt.RunFrames(50, 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const RigidBody& child = *built[i].child;
    ASSERT_NEAR(built[i].parent->Position().x - built[i].x0, 5.0f, 0.05f) << c.name;
    if (!c.kinematic) EXPECT_TRUE(child.IsSleeping()) << c.name;
    const Vector3 drawn = child.GetTransform().Position();
    EXPECT_NEAR(drawn.x - built[i].x0, c.expectedX, 0.05f) << c.name;
    EXPECT_NEAR(drawn.y, 13.0f, 1e-3f) << c.name;
    EXPECT_LT(math::Distance(child.Position(), drawn), 1e-3f) << c.name << " body vs transform";
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(drawn + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10.0f)) << c.name;
    EXPECT_EQ(hit.collider->Owner().Name(), child.Owner().Name()) << c.name;
    EXPECT_NEAR(hit.point.y, 13.25f, 0.01f) << c.name;
  }
}

TEST_F(PhysicsTest, BodiesWithoutWheelsSleepOnlyOnceTheyAreStill) {
  // Frictionless ground: a slow slide or spin keeps going at the same speed and
  // must not be frozen after the sleep delay; a box at rest does fall asleep.
  Ground().SetMaterial(PhysicsMaterial{0.0f, 0.0f, 0.0f, CombineMode::Minimum, CombineMode::Average});
  struct Case {
    const char* name;
    Vector3 velocity, spin;
    bool sleeps;
  };
  const Case cases[] = {
      {"slides at 0.5 m/s", {0, 0, 0.5f}, {0, 0, 0}, false},
      {"slides at 0.1 m/s", {0, 0, 0.1f}, {0, 0, 0}, false},
      {"spins at 0.2 rad/s", {0, 0, 0}, {0, 0.2f, 0}, false},
      {"rests", {0, 0, 0}, {0, 0, 0}, true},
  };
  std::vector<RigidBody*> boxes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    RigidBody& box = DynamicBox("Box", Vector3(5.0f * static_cast<float>(i), 0.5f, 0), Vector3(1.0f), 10.0f);
    box.Owner().GetComponent<BoxCollider>()->SetMaterial(PhysicsMaterial{0.0f, 0.0f});
    box.SetAngularDrag(0.0f);
    boxes.push_back(&box);
  }
  rt.RunFrames(10, 0.02f);  // settled on the ground
  for (size_t i = 0; i < std::size(cases); ++i) {
    boxes[i]->SetVelocity(cases[i].velocity);
    boxes[i]->SetAngularVelocity(cases[i].spin);
  }
  const float seconds = RigidBody::cSleepDelay + 4.0f;
  rt.RunFrames(static_cast<int>(seconds / 0.02f), 0.02f);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const RigidBody& box = *boxes[i];
    EXPECT_EQ(box.IsSleeping(), c.sleeps) << c.name;
    const float travelled = box.Position().z;
    EXPECT_NEAR(travelled, c.velocity.z * seconds, 0.02f + 0.05f * c.velocity.z * seconds) << c.name;
    const float turned = math::Angle(box.Rotation(), Quaternion(1, 0, 0, 0));
    EXPECT_NEAR(turned, c.spin.y * seconds * math::cRad2Deg, 3.0f) << c.name;
  }
}

TEST_F(PhysicsTest, SleepingBodiesWakeWhenTheirGroundGoesAway) {
  // A box resting on a ground tile, and a car standing on one through its
  // wheels (the body itself touches nothing), both asleep. Taking the tile
  // away by any means wakes them and they fall.
  enum class Away { DisableCollider, DeactivateObject, DestroyObject, MoveDown };
  const Away ways[] = {Away::DisableCollider, Away::DeactivateObject, Away::DestroyObject, Away::MoveDown};
  const char* wayNames[] = {"collider disabled", "object deactivated", "object destroyed", "moved 5 m down"};
  struct Built {
    BoxCollider* tile;
    RigidBody* body;
    std::string name;
    Away way;
  };
  std::vector<Built> built;
  int index = 0;
  for (size_t w = 0; w < std::size(ways); ++w) {
    for (bool car : {false, true}) {
      const float x = 12.0f * static_cast<float>(index++);
      BoxCollider& tile = StaticBox("Tile", Vector3(x, -0.5f, 0), Vector3(8, 1, 8));
      RigidBody* body = nullptr;
      if (car) {
        body = &DynamicBox("Car", Vector3(x, 0.8f, 0), Vector3(1.8f, 0.5f, 4.0f), 1000.0f);
        const Vector3 at[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        for (const Vector3& p : at) {
          auto& wheel = Object("Wheel", p, &body->Owner()).AddComponent<WheelCollider>();
          wheel.SetRadius(0.35f);
          wheel.SetSuspensionDistance(0.3f);
          wheel.SetBrakeTorque(1000.0f);
        }
      } else {
        body = &DynamicBox("Box", Vector3(x, 0.5f, 0), Vector3(1.0f), 10.0f);
      }
      built.push_back({&tile, body, std::string(wayNames[w]) + (car ? ", car on wheels" : ", box"), ways[w]});
    }
  }
  rt.RunFrames(100, 0.02f);  // settled
  for (const Built& b : built) b.body->Sleep();
  rt.RunFrames(5, 0.02f);
  std::vector<float> heights;
  for (const Built& b : built) {
    ASSERT_TRUE(b.body->IsSleeping()) << b.name;
    heights.push_back(b.body->Position().y);
    if (b.body->Owner().Name() == "Car") {
      const auto* wheel = b.body->Owner().GetComponentInChildren<WheelCollider>();
      ASSERT_TRUE(wheel && wheel->IsGrounded()) << b.name;
      EXPECT_GT(heights.back(), 0.4f) << b.name << ": the body rests on its wheels only";
    }
  }
  for (const Built& b : built) {
    switch (b.way) {
      case Away::DisableCollider: b.tile->SetEnabled(false); break;
      case Away::DeactivateObject: b.tile->Owner().SetActive(false); break;
      case Away::DestroyObject: rt.Destroy(b.tile->Owner()); break;
      case Away::MoveDown: b.tile->GetTransform().SetPosition(b.tile->GetTransform().Position() - Vector3(0, 5, 0)); break;
    }
  }
  rt.RunFrames(25, 0.02f);  // 0.5 s: a free fall of 1.2 m
  for (size_t i = 0; i < built.size(); ++i) {
    EXPECT_FALSE(built[i].body->IsSleeping()) << built[i].name;
    EXPECT_LT(built[i].body->Position().y, heights[i] - 0.8f) << built[i].name;
  }
}

}  // namespace
