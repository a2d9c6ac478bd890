// Crash-deformation cost: one impact on the hatchback's body mesh against a
// plain pass over the same vertices, in the same run.
//
// The generated Hatchback template with only its Body mesh deformable (every
// other mesh is listed in IgnoreDeformMeshes) takes a 15 m/s head-on hit at
// the middle of its front (radius of influence 0.9 m). Dents add up without
// limit, so a fresh car is made (untimed) for every ten impacts, after one
// untimed warm-up impact. Per iteration:
//   base_us    a plain pass over the body's vertices: the squared distance of
//              each to the impact point, summed for those within the radius
//   impact_us  one impact through the damage pass: AddDamageToQueue, then the
//              controller's fixed step with the whole dent in it (no per-step
//              budget; record application on the Verts copy
//              with noise and fall-off, part offers, pushes, then the commit:
//              vertex upload, normals, bounds, part damage); the arguments switch CalculateNormals
//              and UseNoise (the template's setting is on for both)
//   ratio      impact_us / base_us
//   allocs     heap allocations per impact (aim: 0)
//   verts      vertices of the body mesh
// The Time column includes the untimed car set-up; read the counters.
//
// WallHit/kmh: the whole generated hatchback (every mesh deformable, its
// parts and detachable panels live) driven head-on into a wall at 50 or
// 100 km/h on a box ground, a fresh car per iteration. The body is held at the
// speed until its first contact with the wall, as the wall-hit tests do. From
// the runtime's own frame timer (one fixed step per frame):
//   base_us    median fixed step of the same car on its run-up
//   impact_us  the fixed step in which the wall contact began (the dent,
//              normals, bounds, part damage and panel loosening of the hit)
//   worst_us   the slowest fixed step from the contact to 0.5 s after it
//              (later contacts of the crumpling car, panels coming off, the
//              rest of a dent spread over the next steps), over all iterations
//   warm_worst_us  the same without the first iteration, whose crash is the
//              process's first (cold caches, the copies' memory touched for
//              the first time)
//   ratio      impact_us / base_us
//   reruns     crashes run again because the machine's scheduler took the
//              thread off the processor during one of their frames
// Aim: worst_us <= 250.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/damage/VehicleDamageController.h"
#include "game/vehicle/CarController.h"
#include "tests/support/CountingAllocator.h"

using namespace engine;

namespace {

constexpr const char* cCar = "generated/templates/Hatchback.json";
constexpr float cHitSpeed = 15.0f;  // m/s
constexpr int cImpactsPerCar = 10;

struct Car {
  std::unique_ptr<Runtime> rt;
  Rovan::VehicleDamageController* dc = nullptr;
  Rovan::DamageData hit;
};

/// The hatchback at the origin, started, with only its body deformable; no dc when the template is missing.
Car MakeCar() {
  static const bool registered = [] {
    // What the game registers: the settings load the player rig templates
    // (UI, camera, input types) along with the cars.
    Rovan::RegisterGameTypes();
    return true;
  }();
  (void)registered;
  Car c;
  c.rt = std::make_unique<Runtime>();
  c.rt->Assets().SetRoot(ROVAN_SOURCE_ASSETS);
  RenderSystem::Of(*c.rt);
  auto* tmpl = c.rt->Assets().Load<Template>(cCar);
  if (!tmpl) {
    Log::Error("{0} is missing: contentgen did not run", cCar);
    return c;
  }
  SceneObject* o = Instantiate(*tmpl);
  auto* dc = o->GetComponent<Rovan::VehicleDamageController>();
  if (!dc) return c;
  for (MeshFilter* filter : o->GetComponentsInChildren<MeshFilter>())
    if (filter->Owner().Name() != "Body") dc->IgnoreDeformMeshes.emplace_back(filter);
  c.rt->RunFrames(1, 0.02f);  // start-up
  if (dc->DamageableMeshes().size() != 1) return c;
  // The middle of the body's front, half-way up, hit straight backwards.
  const Bounds& b = dc->DamageableMeshes()[0].LocalBounds;
  const Transform& body = *dc->DamageableMeshes()[0].Transform;
  c.hit.DamagePoint = body.TransformPoint(Vector3(b.Center().x, b.Center().y, b.Max().z));
  c.hit.DamageForce = body.TransformDirection(Vector3(0, 0, -cHitSpeed));
  c.hit.SurfaceNormal = body.TransformDirection(Vector3(0, 0, -1));
  c.dc = dc;
  return c;
}

void Impact(Car& c) {
  c.dc->AddDamageToQueue(c.hit);
  c.dc->OnFixedStep();
}

void BM_BodyImpact(benchmark::State& state) {
  Car car;
  std::vector<Vector3> verts;
  Vector3 p(0.0f);
  float r2 = 0.0f;
  int impacts = cImpactsPerCar;
  using Clock = std::chrono::steady_clock;
  double base = 0.0, impact = 0.0;
  long allocs = 0, n = 0;
  for (auto _ : state) {
    if (impacts == cImpactsPerCar) {
      car = MakeCar();
      if (!car.dc) {
        state.SkipWithError("no hatchback with a deformable body");
        return;
      }
      car.dc->CalculateNormals = state.range(0) != 0;
      car.dc->MaxDentWorkPerStep = 0;  // the whole dent in the pass, not the first step's share
      car.dc->UseNoise = state.range(1) != 0;
      const Rovan::DamageMeshData& body = car.dc->DamageableMeshes()[0];
      verts.assign(body.Positions().begin(), body.Positions().end());
      p = body.Transform->InverseTransformPoint(car.hit.DamagePoint);
      const float r = car.dc->MaxDeformRadiusInMaxMag * cHitSpeed / car.dc->MaxCollisionMagnitude;
      r2 = r * r;
      Impact(car);  // warm-up
      impacts = 0;
    }
    const auto t0 = Clock::now();
    float sum = 0.0f;
    for (const Vector3& v : verts) {
      const Vector3 d = v - p;
      const float s = glm::dot(d, d);
      if (s < r2) sum += s;
    }
    benchmark::DoNotOptimize(sum);
    const auto t1 = Clock::now();
    const long a0 = gAllocations.load(std::memory_order_relaxed);
    Impact(car);
    const long a1 = gAllocations.load(std::memory_order_relaxed);
    const auto t2 = Clock::now();
    ++impacts;
    base += std::chrono::duration<double, std::micro>(t1 - t0).count();
    impact += std::chrono::duration<double, std::micro>(t2 - t1).count();
    allocs += a1 - a0;
    ++n;
  }
  if (n == 0) return;
  state.counters["base_us"] = base / static_cast<double>(n);
  state.counters["impact_us"] = impact / static_cast<double>(n);
  state.counters["ratio"] = base > 0.0 ? impact / base : 0.0;
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(n);
  state.counters["verts"] = static_cast<double>(verts.size());
}
BENCHMARK(BM_BodyImpact)
    ->ArgNames({"normals", "noise"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

/// One crash of a fresh whole hatchback into a wall; the figures of WallHit.
struct WallHitFigures {
  double baseUs = 0.0, impactUs = 0.0, worstUs = 0.0;
  bool hit = false;
  /// The thread lost the processor during a frame of the crash.
  bool preempted = false;
};

/// One frame; true when its wall time exceeded the thread's CPU time by more
/// than 0.5 ms (the machine's scheduler took the processor away, typically
/// for a whole 4 ms tick), so its step times say nothing about the code.
bool FramePreempted(Runtime& rt) {
  timespec c0{}, c1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
  const auto w0 = std::chrono::steady_clock::now();
  rt.RunFrame(0.02f);
  const auto w1 = std::chrono::steady_clock::now();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
  const double cpuUs = (c1.tv_sec - c0.tv_sec) * 1e6 + (c1.tv_nsec - c0.tv_nsec) * 1e-3;
  return std::chrono::duration<double, std::micro>(w1 - w0).count() - cpuUs > 500.0;
}

WallHitFigures WallHitOnce(float kmh) {
  WallHitFigures out;
  MakeCar();  // registers the game's types once
  Runtime rt;
  rt.Assets().SetRoot(ROVAN_SOURCE_ASSETS);
  RenderSystem::Of(rt);
  SceneObject& ground = rt.ActiveScene().CreateObject("Ground");
  ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
  ground.AddComponent<BoxCollider>().SetSize(Vector3(100, 1, 100));
  // 2 m high, 6 m wide, 40 m ahead: the run-up is long enough at 100 km/h.
  SceneObject& wall = rt.ActiveScene().CreateObject("Wall");
  wall.GetTransform().SetPosition(Vector3(0, 1.0f, 40.5f));
  wall.AddComponent<BoxCollider>().SetSize(Vector3(6.0f, 2.0f, 1.0f));
  auto* tmpl = rt.Assets().Load<Template>(cCar);
  if (!tmpl) return out;
  SceneObject* o = Instantiate(*tmpl);
  auto* car = o->GetComponent<Rovan::CarController>();
  if (!car || !car->RB()) return out;
  rt.RunFrames(25, 0.02f);  // settled on its wheels
  RigidBody& rb = *car->RB();
  bool hit = false;
  const auto sub = car->CollisionAction.Add([&](Rovan::VehicleController*, const Collision& c) {
    if (c.collider && c.collider->Owner().Name() == "Wall") hit = true;
  });
  std::vector<double> runUp;
  for (int step = 0; step < 200 && !hit; ++step) {
    rb.SetVelocity(Vector3(0.0f, rb.Velocity().y, kmh / 3.6f));
    const bool preempted = FramePreempted(rt);
    if (hit) {
      out.preempted = out.preempted || preempted;
      out.impactUs = rt.LastFrameProfile().fixedMs * 1e3;
      out.worstUs = out.impactUs;
    } else if (step >= 5) {
      runUp.push_back(rt.LastFrameProfile().fixedMs * 1e3);
    }
  }
  car->CollisionAction.Remove(sub);
  if (!hit || runUp.empty()) return out;
  for (int step = 0; step < 25; ++step) {
    out.preempted = FramePreempted(rt) || out.preempted;
    out.worstUs = std::max(out.worstUs, static_cast<double>(rt.LastFrameProfile().fixedMs) * 1e3);
  }
  std::nth_element(runUp.begin(), runUp.begin() + static_cast<long>(runUp.size() / 2), runUp.end());
  out.baseUs = runUp[runUp.size() / 2];
  out.hit = true;
  return out;
}

void BM_WallHit(benchmark::State& state) {
  double base = 0.0, impact = 0.0, worst = 0.0, warmWorst = 0.0;
  long n = 0, rerun = 0;
  for (auto _ : state) {
    // A crash during which the thread was preempted is run again (each is a
    // fresh car, so the same crash), at most eight times.
    WallHitFigures f = WallHitOnce(static_cast<float>(state.range(0)));
    for (int again = 0; again < 8 && f.hit && f.preempted; ++again, ++rerun)
      f = WallHitOnce(static_cast<float>(state.range(0)));
    if (!f.hit) {
      state.SkipWithError("no hatchback, or it never reached the wall");
      return;
    }
    base += f.baseUs;
    impact += f.impactUs;
    worst = std::max(worst, f.worstUs);
    if (n > 0) warmWorst = std::max(warmWorst, f.worstUs);
    ++n;
    state.SetIterationTime(f.impactUs * 1e-6);
  }
  if (n == 0) return;
  state.counters["base_us"] = base / static_cast<double>(n);
  state.counters["impact_us"] = impact / static_cast<double>(n);
  state.counters["worst_us"] = worst;
  state.counters["warm_worst_us"] = warmWorst;
  state.counters["reruns"] = static_cast<double>(rerun);
  state.counters["ratio"] = base > 0.0 ? impact / base : 0.0;
}
BENCHMARK(BM_WallHit)->ArgName("kmh")->Arg(50)->Arg(100)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
