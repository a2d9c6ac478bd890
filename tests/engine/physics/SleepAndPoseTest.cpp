// Bodies that sleep or are carried by a moving parent keep their drawn pose and
// their simulated pose together.
#include "PhysicsFixture.h"

#include <string>

#include "engine/core/SceneObject.h"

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

}  // namespace
