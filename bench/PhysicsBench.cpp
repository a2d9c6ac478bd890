// Physics layer cost against plain Bullet in the same run, and ray casts on a large mesh.
//
// SettleBoxes: 1000 unit boxes dropped in a 10 x 10 x 10 lattice onto a static
// triangle-mesh ground and stepped 150 times at 50 Hz, once through our layer
// (real Runtime, components, contact callbacks, write-back) and once built
// directly in Bullet. Reports both times and ours / bullet (aim: <= 1.2).
// SettleCompounds: the same with each body made of two child boxes on their own
// objects (a compound, so every child pair also passes the per-collider layer filter).
// RaycastBatch: 5 downward rays against a ~100 000-triangle ground; ns per ray.
// WheelRayBatch: wheel contact rays of 200 rolling cars on that ground through the
// wheels' ray batch against the general query; ns per ray and batch / general.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/GridMesh.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelRays.h"

using namespace engine;

namespace {

constexpr int cSteps = 150;
constexpr float cDt = 0.02f;

using rovan_bench::Grid;

Vector3 LatticePoint(int i) { return Vector3((i % 10) * 1.5f - 7.0f, 1.0f + (i / 100) * 1.5f, ((i / 10) % 10) * 1.5f - 7.0f); }

/// Child box offsets of a compound body (local, m): two stacked half-height boxes.
constexpr float cHalfOffset = 0.25f;

double RunOurs(const std::shared_ptr<PhysicsMeshSource>& ground, bool compound) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  rt.ActiveScene().CreateObject("Ground").AddComponent<MeshCollider>().SetMesh(ground);
  for (int i = 0; i < 1000; ++i) {
    SceneObject& o = rt.ActiveScene().CreateObject("Box");
    o.GetTransform().SetPosition(LatticePoint(i));
    if (compound) {
      for (float y : {-cHalfOffset, cHalfOffset}) {
        SceneObject& child = rt.ActiveScene().CreateObject("Part");
        child.GetTransform().SetParent(&o.GetTransform(), false);
        child.GetTransform().SetLocalPosition(Vector3(0, y, 0));
        child.AddComponent<BoxCollider>().SetSize(Vector3(1.0f, 0.5f, 1.0f));
      }
    } else {
      o.AddComponent<BoxCollider>();
    }
    o.AddComponent<RigidBody>();
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < cSteps; ++s) world.Step(cDt);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

double RunBullet(const std::shared_ptr<PhysicsMeshSource>& ground, bool compound) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  std::vector<int> indices(ground->indices.begin(), ground->indices.end());
  std::vector<float> verts;
  for (const Vector3& p : ground->positions) verts.insert(verts.end(), {p.x, p.y, p.z});
  btTriangleIndexVertexArray array(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                   static_cast<int>(ground->positions.size()), verts.data(), 3 * sizeof(float));
  btBvhTriangleMeshShape groundShape(&array, true, true);
  btCollisionObject groundObject;
  groundObject.setCollisionShape(&groundShape);
  world.addCollisionObject(&groundObject);
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  btBoxShape half(btVector3(0.5f, 0.25f, 0.5f));
  btCompoundShape pair(true, 2);
  for (float y : {-cHalfOffset, cHalfOffset}) pair.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, y, 0)), &half);
  btCollisionShape* shape = compound ? static_cast<btCollisionShape*>(&pair) : &box;
  btVector3 inertia;
  shape->calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < 1000; ++i) {
    const Vector3 p = LatticePoint(i);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < cSteps; ++s) world.stepSimulation(cDt, 0);
  const auto t1 = std::chrono::steady_clock::now();
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&groundObject);
  return std::chrono::duration<double>(t1 - t0).count();
}

void Settle(benchmark::State& state, bool compound) {
  auto ground = Grid(40, 100.0f);
  double ours = 0.0, bullet = 0.0;
  for (auto _ : state) {
    const double o = RunOurs(ground, compound);
    const double b = RunBullet(ground, compound);
    ours += o;
    bullet += b;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms_per_step"] = ours / n / cSteps * 1e3;
  state.counters["bullet_ms_per_step"] = bullet / n / cSteps * 1e3;
  state.counters["ratio"] = ours / bullet;
}
void SettleBoxes(benchmark::State& state) { Settle(state, false); }
void SettleCompounds(benchmark::State& state) { Settle(state, true); }
BENCHMARK(SettleBoxes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SettleCompounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void RaycastBatch(benchmark::State& state) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  auto ground = Grid(224, 500.0f);  // 2 x 224^2 = 100 352 triangles
  rt.ActiveScene().CreateObject("Ground").AddComponent<MeshCollider>().SetMesh(ground);
  const Vector3 origins[5] = {{0, 10, 0}, {40, 10, -3}, {-120, 10, 77}, {200, 10, 200}, {-5, 10, -210}};
  RaycastHit hit;
  int hits = 0;
  for (auto _ : state) {
    for (const Vector3& o : origins) hits += world.Raycast(o, Vector3(0.2f, -1, 0.1f), hit, 50.0f);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["ns_per_ray"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 5, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hits"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(RaycastBatch);

/// Wheel contact rays on the same ground: four short downward rays per car for 200
/// cars rolling at 10 m/s, once through the wheels' ray batch (one gather per car
/// and step, kept mesh triangles) and once through the general query; ns per ray.
void WheelRayBatch(benchmark::State& state) {
  constexpr int cCars = 200;
  constexpr float cReach = 0.65f, cStep = 0.2f;  // m: travel + radius; 10 m/s x 0.02 s
  constexpr float cKeep = 1.5f;                  // m of triangles kept, as a wheel set keeps them at 10 m/s
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  rt.ActiveScene().CreateObject("Ground").AddComponent<MeshCollider>().SetMesh(Grid(224, 1000.0f));
  std::vector<std::unique_ptr<WheelRays>> cars;
  for (int c = 0; c < cCars; ++c) {
    cars.push_back(std::make_unique<WheelRays>());
  }
  const Vector3 corner[4] = {{-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
  const Vector3 down(0, -1, 0);
  double batch = 0.0, general = 0.0;
  long rays = 0;
  int hits = 0, step = 0;
  RaycastHit hit;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < cCars; ++c) {
      const Vector3 at((c % 15 - 7) * 40.0f, 0.5f, (c / 15 - 7) * 40.0f + cStep * static_cast<float>(step));
      cars[static_cast<size_t>(c)]->Gather(world, at + Vector3(-0.8f, -cReach, -1.35f), at + Vector3(0.8f, 0, 1.35f), nullptr);
      for (size_t w = 0; w < 4; ++w)
        hits += cars[static_cast<size_t>(c)]->Raycast(at + corner[w], down, cReach, LayerMask::All(), cKeep, hit);
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int c = 0; c < cCars; ++c) {
      const Vector3 at((c % 15 - 7) * 40.0f, 0.5f, (c / 15 - 7) * 40.0f + cStep * static_cast<float>(step));
      for (const Vector3& k : corner)
        hits += world.Raycast(at + k, down, hit, cReach, LayerMask::All(), TriggerQuery::Ignore);
    }
    const auto t2 = std::chrono::steady_clock::now();
    batch += std::chrono::duration<double>(t1 - t0).count();
    general += std::chrono::duration<double>(t2 - t1).count();
    rays += 4 * cCars;
    step = (step + 1) % 2000;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["batch_ns"] = batch / static_cast<double>(rays) * 1e9;
  state.counters["general_ns"] = general / static_cast<double>(rays) * 1e9;
  state.counters["ratio"] = batch / general;
}
BENCHMARK(WheelRayBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
