// Mesh colliders (convex hull and triangle mesh), the terrain heightfield, the capsule mover and debug draw.
#include "PhysicsFixture.h"

#include <functional>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsDebugDraw.h"

using namespace engine;
using namespace engine::test;

namespace {

/// A flat grid of n x n quads, `size` metres across, at height 0, centred on the origin.
std::shared_ptr<PhysicsMeshSource> Grid(int n, float size) {
  auto m = std::make_shared<PhysicsMeshSource>();
  m->name = "grid";
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      m->positions.push_back(Vector3((x / float(n) - 0.5f) * size, 0.0f, (z / float(n) - 0.5f) * size));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const uint32_t i = static_cast<uint32_t>(z * (n + 1) + x);
      m->indices.insert(m->indices.end(), {i, i + static_cast<uint32_t>(n + 1), i + 1});
      m->indices.insert(m->indices.end(), {i + 1, i + static_cast<uint32_t>(n + 1), i + static_cast<uint32_t>(n + 2)});
    }
  return m;
}

std::shared_ptr<PhysicsMeshSource> Cube(float half) {
  auto m = std::make_shared<PhysicsMeshSource>();
  for (int i = 0; i < 8; ++i)
    m->positions.push_back(Vector3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
  m->positions.push_back(Vector3(0.0f));  // interior point the hull drops
  return m;
}

TEST_F(PhysicsTest, ConvexHullBodyRestsOnTriangleMeshAndRebuildsOnReassign) {
  auto& ground = Object("Level").AddComponent<MeshCollider>();
  ground.SetMesh(Grid(20, 40.0f));
  SceneObject& rock = Object("Rock", Vector3(0, 3, 0));
  auto& hull = rock.AddComponent<MeshCollider>();
  hull.SetConvex(true);
  auto cube = Cube(0.5f);
  hull.SetMesh(cube);
  auto& rb = rock.AddComponent<RigidBody>();
  rt.RunFrames(150, 0.02f);
  EXPECT_NEAR(rock.GetTransform().Position().y, 0.5f, 0.06f);
  // Editing the vertices and setting none then the mesh again rebuilds from the new data.
  auto big = std::make_shared<PhysicsMeshSource>(*cube);
  for (Vector3& p : big->positions) p *= 2.0f;
  hull.SetMesh(nullptr);
  hull.SetMesh(big);
  rb.WakeUp();
  rt.RunFrames(100, 0.02f);
  EXPECT_NEAR(rock.GetTransform().Position().y, 1.0f, 0.08f);
}

TEST_F(PhysicsTest, ASharedConvexSourceKeepsTheHullOfItsCurrentPointsAndScale) {
  // The hull a collider prepares stays with the source for every collider
  // sharing it; what it holds must always be the hull a fresh source with
  // the same points would give at that scale, whatever happened in between.
  auto shared = Cube(0.5f);
  shared->positions.push_back(Vector3(0.1f, 0.62f, 0.0f));  // a point above the top face
  auto freshHull = [&](const Vector3& scale) {
    auto fresh = std::make_shared<PhysicsMeshSource>();
    fresh->positions = shared->positions;
    SceneObject& probe = Object("Probe");
    probe.GetTransform().SetLocalScale(scale);
    auto& c = probe.AddComponent<MeshCollider>();
    c.SetConvex(true);
    c.SetMesh(fresh);
    c.PrepareShape();
    const std::vector<Vector3> points = fresh->hull.points;
    rt.Destroy(&probe);
    return points;
  };
  SceneObject& a = Object("RockA", Vector3(0, 2, 0));
  SceneObject& b = Object("RockB", Vector3(3, 2, 0));
  MeshCollider* rocks[2] = {&a.AddComponent<MeshCollider>(), &b.AddComponent<MeshCollider>()};
  for (MeshCollider* c : rocks) {
    c->SetConvex(true);
    c->SetMesh(shared);
  }
  struct Step {
    const char* what;
    std::function<void()> change;
    Vector3 scale;
  };
  const Step steps[] = {
      {"prepared by the first rock", [&] { rocks[0]->PrepareShape(); }, Vector3(1.0f)},
      {"the second rock gets a body", [&] { b.AddComponent<RigidBody>(); }, Vector3(1.0f)},
      {"the second rock is scaled", [&] { b.GetTransform().SetLocalScale(Vector3(2.0f)); rocks[1]->PrepareShape(); },
       Vector3(2.0f)},
      {"back to the first rock", [&] { rocks[0]->PrepareShape(); }, Vector3(1.0f)},
      {"points edited without a new version", [&] { for (Vector3& p : shared->positions) p.y *= 1.5f; rocks[0]->PrepareShape(); },
       Vector3(1.0f)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(shared->hull.built);
    EXPECT_EQ(shared->hull.scale, step.scale);
    EXPECT_EQ(shared->hull.points, freshHull(step.scale));
  }
  // A body on the prepared source rests on its hull.
  auto& ground = Object("Level").AddComponent<MeshCollider>();
  ground.SetMesh(Grid(20, 40.0f));
  a.AddComponent<RigidBody>();
  rt.RunFrames(150, 0.02f);
  EXPECT_NEAR(a.GetTransform().Position().y, 0.75f, 0.06f);
}

TEST_F(PhysicsTest, BodySlidesAcrossTriangleEdgesWithoutBumps) {
  auto& ground = Object("Level").AddComponent<MeshCollider>();
  ground.SetMesh(Grid(40, 80.0f));
  SceneObject& puck = Object("Puck", Vector3(-10, 0.5f, 0.3f));
  puck.AddComponent<BoxCollider>().SetSize(Vector3(1.0f));
  auto& rb = puck.AddComponent<RigidBody>();
  rt.RunFrames(10, 0.02f);
  rb.SetVelocity(Vector3(8, 0, 0));
  float maxUp = 0.0f;
  for (int i = 0; i < 50; ++i) {
    rt.RunFrames(1, 0.02f);
    maxUp = std::max(maxUp, rb.Velocity().y);
  }
  EXPECT_LT(maxUp, 0.3f);  // internal edges do not kick the box upward
}

TEST_F(PhysicsTest, TerrainHeightfieldCarriesBodiesAndReportsTerrainObjectToRays) {
  auto data = std::make_shared<TerrainData>();
  data->SetResolution(33);
  data->SetSize(Vector3(64, 10, 64));
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) data->SetHeight(x, z, 0.2f + 0.1f * x / 32.0f);  // 2 m rising to 3 m along x
  SceneObject& terrain = Object("Terrain", Vector3(-32, 0, -32));
  auto& tc = terrain.AddComponent<TerrainCollider>();
  tc.SetData(data);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, &tc);
  EXPECT_NEAR(hit.point.y, 2.5f, 0.02f);
  EXPECT_GT(hit.normal.y, 0.99f);
  RigidBody& ball = DynamicBox("Ball", Vector3(0, 5, 0), Vector3(1.0f));
  rt.RunFrames(100, 0.02f);
  EXPECT_NEAR(ball.GetTransform().Position().y, 3.0f, 0.1f);
}

TEST_F(PhysicsTest, CapsuleMoverWalksUpRampAndStopsAtWall) {
  Ground();
  // A 20 degree ramp rising along +z from z = 2 to the wall at z = 12.
  SceneObject& ramp = Object("Ramp", Vector3(0, 0, 0));
  auto& rampBox = ramp.AddComponent<BoxCollider>();
  rampBox.SetSize(Vector3(6, 0.2f, 12));
  const float a = 20.0f * math::cDeg2Rad;
  ramp.GetTransform().SetPositionAndRotation(Vector3(0, std::sin(a) * 6.0f - 0.1f, 2 + std::cos(a) * 6.0f),
                                             math::Euler(-20, 0, 0));
  StaticBox("Wall", Vector3(0, 5, 13.5f), Vector3(6, 10, 1));
  SceneObject& hero = Object("Hero", Vector3(0, 0.05f, 0));
  auto& mover = hero.AddComponent<CharacterMover>();
  mover.SetCenter(Vector3(0, 1, 0));
  rt.RunFrames(5, 0.02f);
  float lastZ = 0.0f;
  for (int i = 0; i < 400; ++i) {
    mover.SimpleMove(Vector3(0, 0, 3));
    rt.RunFrame(0.02f);
    lastZ = hero.GetTransform().Position().z;
  }
  EXPECT_GT(hero.GetTransform().Position().y, 2.5f);  // climbed most of the 4 m rise
  EXPECT_LT(lastZ, 13.0f - 0.5f + 0.05f);              // stopped by the wall face at z = 13
  EXPECT_GT(lastZ, 12.0f);
  EXPECT_TRUE(mover.IsGrounded());
  RaycastHit hit;  // a ray from inside the capsule does not see it
  EXPECT_FALSE(world.Raycast(hero.GetTransform().Position() + Vector3(0, 1, 0), Vector3(0, 1, 0), hit, 2.0f));
}

TEST_F(PhysicsTest, DebugDrawSendsShapeLinesToTheSink) {
  struct Sink : PhysicsDebugSink {
    int lines = 0;
    void Line(const Vector3&, const Vector3&, const Color&) override { ++lines; }
  } sink;
  Ground();
  DynamicBox("Box", Vector3(0, 2, 0), Vector3(1.0f));
  world.DrawDebug();  // no sink: nothing happens
  world.SetDebugSink(&sink);
  world.DrawDebug(DebugDrawShapes | DebugDrawContacts);
  EXPECT_GE(sink.lines, 24);  // two boxes of 12 edges
  sink.WireSphere(Vector3(0.0f), 1.0f, Color::cRed);
  EXPECT_GE(sink.lines, 24 + 72);
}

}  // namespace
