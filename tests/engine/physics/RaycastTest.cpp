// Ray casts: nearest hit, all hits into a fixed buffer, masks, triggers, and the inside-origin rule.
#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

using namespace engine;
using namespace engine::test;

namespace {

TEST_F(PhysicsTest, RayFromInsideABoxDoesNotReportItButHitsWhatIsBehind) {
  // The ray starts inside this box, which spans -1 to 1 on each axis, so it leaves through the z =
  // 1 face. That exit must not be reported as a hit.
  StaticBox("Own", Vector3(0.0f), Vector3(2.0f));
  StaticBox("Ahead", Vector3(0, 0, 10), Vector3(2.0f));
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 100.0f));
  EXPECT_EQ(hit.collider->Owner().Name(), "Ahead");
  // The near face lies at 10 - 1 = 9, and its normal points back along the ray.
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  RaycastHit buf[4];
  const int n = world.RaycastNonAlloc(Vector3(0.0f), Vector3(0, 0, 1), buf, 100.0f);
  // Two boxes lie on the line, so a count of 1 shows that the buffered query follows the same
  // inside-origin rule.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(buf[0].collider->Owner().Name(), "Ahead");
}

TEST_F(PhysicsTest, RayAtChildTriggerReportsParentBody) {
  SceneObject& car = Object("Car", Vector3(0, 0, 10));
  auto& rb = car.AddComponent<RigidBody>();
  rb.SetUseGravity(false);
  SceneObject& ai = Object("AIBox", Vector3(0.0f), &car);
  auto& aiBox = ai.AddComponent<BoxCollider>();
  aiBox.SetSize(Vector3(2.0f, 2.0f, 5.0f));
  aiBox.SetTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, &aiBox);
  EXPECT_EQ(hit.rigidBody, &rb);
  // The transform is that of the object holding the body, not of the child holding the collider.
  EXPECT_EQ(hit.transform, &car.GetTransform());
  // The trigger is 5 m deep and centred at z = 10, so its near face is at 10 - 2.5.
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  EXPECT_FALSE(world.Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 100.0f, LayerMask::DefaultRaycast(),
                             TriggerQuery::Ignore));
  // Layers and triggers are both admitted here, so the miss has to come from the last argument,
  // which excludes the colliders of that body.
  EXPECT_FALSE(world.Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 100.0f, LayerMask::All(), TriggerQuery::Hit, &rb));
}

TEST_F(PhysicsTest, LayerMasksAndTheDefaultIgnoreRaycastLayer) {
  struct Case {
    int layer;
    LayerMask mask;
    bool hit;
  };
  const Case cases[] = {
      {0, LayerMask::DefaultRaycast(), true},
      {2, LayerMask::DefaultRaycast(), false},
      {2, LayerMask::All(), true},
      {5, LayerMask::Of(4), false},
      {5, LayerMask::Of(5), true},
  };
  auto& target = StaticBox("Target", Vector3(0, 0, 5), Vector3(1.0f));
  for (const Case& c : cases) {
    // The layer changes on a live collider and no frame runs before the cast, so the query must
    // see the new layer at once.
    target.Owner().SetLayer(c.layer);
    RaycastHit hit;
    EXPECT_EQ(world.Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 50.0f, c.mask), c.hit) << "layer " << c.layer;
  }
}

TEST_F(PhysicsTest, MultiHitKeepsNearestWhenBufferIsFullAndDoesNotTouchTheRest) {
  for (int i = 0; i < 6; ++i) StaticBox("Box" + std::to_string(i), Vector3(0, 0, 3.0f + 3.0f * i), Vector3(1.0f));
  RaycastHit buf[4];
  buf[3].distance = -42.0f;  // stale entry beyond the count stays untouched
  RaycastHit two[2];
  // The direction has length 2, yet the distances must still come back in metres: 2.5 for the
  // first box, not 1.25.
  const int n = world.RaycastNonAlloc(Vector3(0.0f), Vector3(0, 0, 2), two, 100.0f);
  ASSERT_EQ(n, 2);
  std::vector<float> d{two[0].distance, two[1].distance};
  // Sorting keeps the checks independent of the order in which hits are stored.
  std::sort(d.begin(), d.end());
  EXPECT_NEAR(d[0], 2.5f, 1e-3f);
  EXPECT_NEAR(d[1], 5.5f, 1e-3f);
  // Near faces lie at 2.5, 5.5 and 8.5, so a limit of 8 gives two hits although the span has room
  // for three.
  EXPECT_EQ(world.RaycastNonAlloc(Vector3(0.0f), Vector3(0, 0, 1), std::span<RaycastHit>(buf, 3), 8.0f), 2);
  EXPECT_EQ(buf[3].distance, -42.0f);
}

TEST_F(PhysicsTest, LayerMatrixFromSettingsStopsCollisions) {
  LogCapture log;
  Json settings = Json::parse(R"({"ignoreLayerCollisions": [[8, 9], [40, 1], "x"], "gravity": [0, -9.81, 0]})");
  // The result is false because two entries are malformed, but the valid pair [8, 9] must still
  // take effect, in both directions.
  EXPECT_FALSE(world.LoadSettings(settings, "physics.json"));
  EXPECT_EQ(log.Count(LogLevel::Error, "physics.json: ignoreLayerCollisions["), 2);
  EXPECT_FALSE(world.LayerCollides(8, 9));
  EXPECT_FALSE(world.LayerCollides(9, 8));
  EXPECT_TRUE(world.LayerCollides(8, 8));
  auto& floor = StaticBox("Floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  floor.Owner().SetLayer(9);
  RigidBody& ghost = DynamicBox("Ghost", Vector3(0, 1, 0), Vector3(1.0f));
  ghost.Owner().SetLayer(8);
  RigidBody& solid = DynamicBox("Solid", Vector3(3, 1, 0), Vector3(1.0f));
  rt.RunFrames(60, 0.02f);
  // Free fall over 1.2 s covers about 7 m, so a ghost that passes through the floor is far below
  // -2, while the solid box rests at its half height.
  EXPECT_LT(ghost.GetTransform().Position().y, -2.0f);
  EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.05f);
}

}  // namespace
