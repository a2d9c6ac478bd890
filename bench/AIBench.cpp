// Race AI cost: 200 Hatchback templates driven by RaceAIControl round one
// looped 2.3 km route (a 600 m square with cut corners, limits 30 m/s on
// the sides and 14 in the corners), evenly spaced, on a flat runway of 100 m
// tiles, through the real Runtime frame loop. After a 4 s warm-up (engines
// started, every car rolling on its route):
//   AIStep/cars   100 whole fixed steps with the drivers enabled (driver with
//                 its rays + car + wheels + physics), then 100 in the same
//                 world with the drivers disabled (the baseline: each car
//                 keeps its driver's last commands). Counters per car-step
//                 (us): with_us, without_us, driver_us = the difference
//                 (driver logic, route queries and its five rays) and
//                 driver_share = driver_us / with_us; ms_per_car_s, the CPU
//                 ms of one whole AI car per simulated second (50 steps).
//   Driver/cars   every driver's fixed step called directly, 100 rounds at
//                 one game time, no physics in between: route progress,
//                 target points, speed, offset and steering (the rays are
//                 cast in the first round only, as at most every 0.4 s).
//                 Counter drv_ns: ns per car-step.
// Both report kph, the fleet's mean speed, and on_route, the share of cars
// within 8 m of their progress point at the end.
// Aim: ms_per_car_s <= 1.0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/components/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/ai/AIPath.h"
#include "game/ai/RaceAIConfig.h"
#include "game/ai/RaceAIControl.h"
#include "game/vehicle/CarController.h"

using namespace engine;

namespace {

constexpr float cDt = 0.02f;
constexpr int cWarmupSteps = 200;
constexpr int cSteps = 100;
constexpr float cSide = 600.0f;    // m, the square's side
constexpr const char* cCar = "generated/templates/Hatchback.json";

struct Fleet {
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Rovan::RaceAIConfigAsset> config;
  Rovan::AIPath* path = nullptr;
  std::vector<Rovan::RaceAIControl*> drivers;
};

/// The square route: waypoints every 100 m along each side, the corners cut 40 m from each end.
Rovan::AIPath& SquareRoute(Runtime& rt) {
  SceneObject& o = rt.ActiveScene().CreateObject("Route");
  o.SetActive(false);
  auto& path = o.AddComponent<Rovan::AIPath>();
  const float r = 40.0f;  // corner inset
  const Vector3 corners[] = {{0, 0, 0}, {0, 0, cSide}, {cSide, 0, cSide}, {cSide, 0, 0}};
  for (int c = 0; c < 4; ++c) {
    const Vector3 a = corners[c], b = corners[(c + 1) % 4];
    const Vector3 dir = (b - a) / cSide;
    auto add = [&](const Vector3& p, float limit) {
      SceneObject& w = rt.ActiveScene().CreateObject("Waypoint");
      w.GetTransform().SetParent(&o.GetTransform(), false);
      w.GetTransform().SetPosition(p);
      path.Waypoints.emplace_back(Ref<Transform>(&w.GetTransform()), 3.0f, 3.0f, limit);
    };
    add(a + dir * r, 14.0f);
    for (float d = 100.0f; d < cSide - r; d += 100.0f) add(a + dir * d, 30.0f);
    add(b - dir * r, 14.0f);
  }
  o.SetActive(true);
  return path;
}

Fleet MakeFleet(int count) {
  static const bool registered = [] {
    Rovan::RegisterGameTypes();
    return true;
  }();
  (void)registered;
  Fleet f;
  f.rt = std::make_unique<Runtime>();
  Runtime& rt = *f.rt;
  rt.Assets().SetRoot(ROVAN_SOURCE_ASSETS);
  RenderSystem::Of(rt);
  AudioSystem::Install(rt, std::make_unique<NullAudioBackend>());
  SceneObject& ground = rt.ActiveScene().CreateObject("Runway");
  ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
  for (int x = -1; x < 7; ++x)
    for (int z = -1; z < 7; ++z) {
      auto& box = ground.AddComponent<BoxCollider>();
      box.SetSize(Vector3(100, 1, 100));
      box.SetCenter(Vector3(50.0f + 100.0f * static_cast<float>(x), 0, 50.0f + 100.0f * static_cast<float>(z)));
    }
  f.path = &SquareRoute(rt);
  f.config = std::make_unique<Rovan::RaceAIConfigAsset>();
  auto* tmpl = rt.Assets().Load<Template>(cCar);
  if (!tmpl) {
    Log::Error("{0} is missing: contentgen did not run", cCar);
    return f;
  }
  // Evenly round the whole loop (2.3 km: 11.5 m apart for 200 cars).
  const float spacing = f.path->Length() / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const Rovan::RoutePoint p = f.path->GetRoutePoint(static_cast<float>(i) * spacing);
    SceneObject* o = Instantiate(*tmpl);
    o->GetTransform().SetPositionAndRotation(p.Position, math::LookRotation(p.Direction));
    auto& driver = o->AddComponent<Rovan::RaceAIControl>();
    driver.AIPath = f.path;
    driver.AIConfigAsset = f.config.get();
    f.drivers.push_back(&driver);
  }
  rt.RunFrames(cWarmupSteps, cDt);
  return f;
}

double MeanKph(const Fleet& f) {
  double sum = 0.0;
  for (const Rovan::RaceAIControl* d : f.drivers) sum += d->Car()->CurrentSpeed() * 3.6;
  return f.drivers.empty() ? 0.0 : sum / static_cast<double>(f.drivers.size());
}

/// Share of the cars within 8 m of their progress point: the fleet still drives its route.
double OnRoute(const Fleet& f) {
  int ok = 0;
  for (const Rovan::RaceAIControl* d : f.drivers)
    ok += math::Distance(d->GetTransform().Position(), d->ProgressPoint().Position) < 8.0f ? 1 : 0;
  return f.drivers.empty() ? 0.0 : static_cast<double>(ok) / static_cast<double>(f.drivers.size());
}

void AIStep(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)));
  if (f.drivers.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  const double n = static_cast<double>(f.drivers.size()) * cSteps;
  double with = 0.0, without = 0.0;
  for (auto _ : state) {
    for (auto* d : f.drivers) d->SetEnabled(true);
    f.rt->RunFrames(5, cDt);
    auto t0 = std::chrono::steady_clock::now();
    f.rt->RunFrames(cSteps, cDt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    with = seconds / n * 1e6;
    for (auto* d : f.drivers) d->SetEnabled(false);
    t0 = std::chrono::steady_clock::now();
    f.rt->RunFrames(cSteps, cDt);
    without = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n * 1e6;
    for (auto* d : f.drivers) d->SetEnabled(true);
    f.rt->RunFrames(50, cDt);  // back on the route before the next round
    state.SetIterationTime(seconds);
  }
  state.counters["with_us"] = with;
  state.counters["without_us"] = without;
  state.counters["driver_us"] = with - without;
  state.counters["driver_share"] = (with - without) / with;
  state.counters["ms_per_car_s"] = with * 50.0 / 1000.0;
  state.counters["kph"] = MeanKph(f);
  state.counters["on_route"] = OnRoute(f);
}

void Driver(benchmark::State& state) {
  Fleet f = MakeFleet(static_cast<int>(state.range(0)));
  if (f.drivers.empty()) {
    state.SkipWithError("no car template");
    return;
  }
  double ns = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < cSteps; ++s)
      for (Rovan::RaceAIControl* d : f.drivers) d->OnFixedStep();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ns = seconds / (static_cast<double>(f.drivers.size()) * cSteps) * 1e9;
    state.SetIterationTime(seconds);
  }
  state.counters["drv_ns"] = ns;
  state.counters["kph"] = MeanKph(f);
  state.counters["on_route"] = OnRoute(f);
}

}  // namespace

BENCHMARK(AIStep)->Arg(200)->ArgName("cars")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(Driver)->Arg(200)->ArgName("cars")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

BENCHMARK_MAIN();
