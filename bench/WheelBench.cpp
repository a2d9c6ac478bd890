// Wheel collider cost against Bullet's btRaycastVehicle in the same run.
//
// CarStep/cars/substeps/ground: `cars` cars (a 1300 kg box on four wheels) drive
// steady circles on a flat box ground (ground 0) or a ~100 000-triangle mesh
// (ground 1). After a warm-up, 100 fixed steps are timed through our layer (real
// Runtime frame loop, PhysicsWorld, wheel colliders with `substeps` tyre
// sub-steps) and 100 through plain Bullet with one btRaycastVehicle per car on
// the same ground. Counters, per vehicle and fixed step (us):
//   ours      whole physics step of our layer (Bullet step included)
//   bullet    whole step of the plain-Bullet raycast vehicle world
//   ratio     ours / bullet (aim: <= 1.0 at 20 sub-steps, <= 2.0 at 100)
//   rays      4 bare ray casts from a pre-step listener, the contact floor of both
//   allocs    heap allocations per fixed step of our layer (aim: 0)
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/GridMesh.h"
#include "bench/RaycastVehicleBaseline.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "tests/support/CountingAllocator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"


using namespace engine;

namespace {

constexpr float cDt = 0.02f;
constexpr int cWarmup = 50;
constexpr int cSteps = 100;
constexpr float cSpacing = 40.0f;  // m between cars
constexpr float cSteer = 8.0f;     // degrees: circles of about 20 m radius
constexpr float cTorque = 120.0f;  // N m per rear wheel
constexpr float cStartSpeed = 10.0f;
const Vector3 cWheelAt[4] = {{-0.8f, -0.2f, 1.35f}, {0.8f, -0.2f, 1.35f}, {-0.8f, -0.2f, -1.35f}, {0.8f, -0.2f, -1.35f}};

Vector3 Slot(int i, int cars) {
  int side = 1;
  while (side * side < cars) ++side;
  return Vector3((i % side - side / 2) * cSpacing, 0.72f, (i / side - side / 2) * cSpacing);
}

using rovan_bench::Grid;
constexpr int cGridCells = 224;  // 224^2 x 2 = 100 352 triangles
constexpr float cGroundSize = 1000.0f;

/// Four downward rays per car from a pre-step listener: the bare contact queries.
class RayProbe final : public PhysicsStepListener {
 public:
  std::vector<Vector3> origins;
  double seconds = 0.0;
  int hits = 0;
  void OnPrePhysicsStep(PhysicsWorld& world, float) override {
    const auto t0 = std::chrono::steady_clock::now();
    RaycastHit hit;
    for (const Vector3& o : origins)
      hits += world.Raycast(o, Vector3(0, -1, 0), hit, 0.65f, LayerMask::All(), TriggerQuery::Ignore);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

struct OursResult {
  double step, rays, allocs;
};

OursResult RunOurs(int cars, int substeps, bool mesh, const std::shared_ptr<PhysicsMeshSource>& grid) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  SceneObject& ground = rt.ActiveScene().CreateObject("Ground");
  if (mesh) {
    ground.AddComponent<MeshCollider>().SetMesh(grid);
  } else {
    ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vector3(cGroundSize, 1, cGroundSize));
  }
  std::vector<WheelCollider*> rear;
  RayProbe probe;
  for (int c = 0; c < cars; ++c) {
    SceneObject& o = rt.ActiveScene().CreateObject("Car");
    o.GetTransform().SetPosition(Slot(c, cars));
    o.AddComponent<BoxCollider>().SetSize(Vector3(1.8f, 0.5f, 4.2f));
    auto& body = o.AddComponent<RigidBody>();
    body.SetMass(1300.0f);
    body.SetVelocity(Vector3(0, 0, cStartSpeed));
    for (int i = 0; i < 4; ++i) {
      SceneObject& wo = rt.ActiveScene().CreateObject("Wheel");
      wo.GetTransform().SetParent(&o.GetTransform(), false);
      wo.GetTransform().SetLocalPosition(cWheelAt[i]);
      auto& w = wo.AddComponent<WheelCollider>();
      w.SetRadius(0.35f);
      w.SetSuspensionDistance(0.3f);
      w.ConfigureSubsteps(40.0f, substeps, substeps);
      if (i < 2) w.SetSteerAngle(cSteer);
      else rear.push_back(&w);
    }
  }
  for (WheelCollider* w : rear) w->SetMotorTorque(cTorque);
  rt.RunFrames(cWarmup, cDt);
  const long a0 = gAllocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  rt.RunFrames(cSteps, cDt);
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long a1 = gAllocations.load();
  // The bare rays, from the wheels' own origins, in the same world.
  for (WheelCollider* w : rt.FindObjectsOfType<WheelCollider>()) probe.origins.push_back(w->GetTransform().Position());
  world.AddStepListener(&probe);
  rt.RunFrames(cSteps, cDt);
  world.RemoveStepListener(&probe);
  benchmark::DoNotOptimize(probe.hits);
  const double n = static_cast<double>(cars) * cSteps;
  return {ours / n * 1e6, probe.seconds / n * 1e6, static_cast<double>(a1 - a0) / cSteps};
}

double RunBullet(int cars, bool mesh, const std::shared_ptr<PhysicsMeshSource>& grid) {
  std::unique_ptr<btCollisionShape> groundShape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<float> verts;
  std::vector<int> idx;
  btTransform groundAt(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
  if (mesh) {
    for (const Vector3& p : grid->positions) verts.insert(verts.end(), {p.x, p.y, p.z});
    for (uint32_t i : grid->indices) idx.push_back(static_cast<int>(i));
    meshArray = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(idx.size() / 3), idx.data(), 3 * sizeof(int),
                                                             static_cast<int>(verts.size() / 3), verts.data(),
                                                             3 * sizeof(float));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(meshArray.get(), true);
    groundAt = btTransform::getIdentity();
  } else {
    groundShape = std::make_unique<btBoxShape>(btVector3(cGroundSize / 2, 0.5f, cGroundSize / 2));
  }
  return rovan_bench::RaycastVehicleStepUs(cars, cSpacing, cWarmup, cSteps, cDt, groundShape.get(), groundAt);
}

void CarStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const int substeps = static_cast<int>(state.range(1));
  const bool mesh = state.range(2) != 0;
  static const std::shared_ptr<PhysicsMeshSource> grid = Grid(cGridCells, cGroundSize);
  OursResult ours{};
  double bullet = 0.0;
  for (auto _ : state) {
    ours = RunOurs(cars, substeps, mesh, grid);
    bullet = RunBullet(cars, mesh, grid);
    state.SetIterationTime(ours.step * 1e-6);
  }
  state.counters["ours_us"] = ours.step;
  state.counters["bullet_us"] = bullet;
  state.counters["ratio"] = ours.step / bullet;
  state.counters["rays_us"] = ours.rays;
  state.counters["allocs"] = ours.allocs;
}

}  // namespace

BENCHMARK(CarStep)
    ->ArgsProduct({{1, 10, 200}, {1, 20, 100}, {0, 1}})
    ->ArgNames({"cars", "substeps", "mesh"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);

BENCHMARK_MAIN();
