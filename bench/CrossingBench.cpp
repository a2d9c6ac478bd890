// CPU cost of the crowd in the crossing scene, without rendering (null
// backend): whole frames (fixed steps with the cars' physics, the agents'
// lane following, the triggers of the crossings and approaches, updates)
// of the scene with 30 traffic cars and its 2 bicycles, with 200 of its
// pedestrians, and with both, against the same scene emptied of every
// traffic car, bicycle and pedestrian, measured in the same run.
//
// The cars are the game's car templates with the kit's TrafficCar and the
// game's driver, spread over the main street's eight lanes 18 m apart; the
// pedestrians are copies of the scene's own, spread over its walking lanes.
// Counters: cpu_ms per frame (main thread CPU time), baseline_ms of the empty
// scene, ratio of the two, and us_per_agent = (cpu - baseline) / agents.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/ai/TrafficCarControl.h"
#include "game/traffic/NPCStats.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/TrafficCar.h"
#include "kits/crowd/TrafficLane.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"
#include "tests/scenarios/TestTrackFixture.h"

using namespace engine;

namespace {

constexpr float cFrame = 1.0f / 60.0f;
constexpr int cCars = 30;
constexpr int cPedestrians = 200;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Crossing {
  Runtime rt;
  bool ok = false;
  int agents = 0;

  Crossing(int cars, int pedestrians) {
    rovan_test::RegisterTestTrackTypes();
    LogCapture quiet;
    ok = rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, "crossing");
    if (!ok) return;
    rt.RunFrames(1, cFrame);
    for (auto* c : rt.FindObjectsOfType<crowd::TrafficCar>()) rt.Destroy(c->Owner());
    if (cars == 0)
      for (auto* b : rt.FindObjectsOfType<crowd::Bicycle>()) rt.Destroy(b->Owner());
    // The walkers are copied below from the scene's own, all of which stay.
    std::vector<crowd::Walker*> walkers = rt.FindObjectsOfType<crowd::Walker>();
    if (pedestrians == 0 || walkers.empty()) {
      for (auto* w : walkers) rt.Destroy(w->Owner());
    } else {
      AddPedestrians(walkers, pedestrians);
    }
    if (cars > 0) AddCars(cars);
    rt.RunFrames(1, cFrame);
    agents = static_cast<int>(rt.FindObjectsOfType<crowd::TrafficCar>().size() +
                              rt.FindObjectsOfType<crowd::Bicycle>().size() +
                              rt.FindObjectsOfType<crowd::Walker>().size());
    // Past the engines' start and the first phases.
    rt.RunFrames(300, cFrame);
    for (auto* n : rt.FindObjectsOfType<Rovan::NPCStats>()) hits += n->IsHit();
  }
  int hits = 0;  ///< pedestrians hit by a car in the first seconds

  void AddCars(int n) {
    const char* laneNames[] = {"East_0", "East_1", "East_2", "East_Out", "West_0", "West_1", "West_2", "West_Out"};
    const char* models[] = {"Hatchback", "SportsCar", "Suv"};
    for (int i = 0; i < n; ++i) {
      SceneObject* laneObject = rt.FindObjectByName(laneNames[i % 8]);
      auto* lane = laneObject ? laneObject->GetComponent<crowd::TrafficLane>() : nullptr;
      const Template* tmpl =
          rt.Assets().Load<Template>(std::string("generated/templates/") + models[i % 3] + ".json");
      if (!lane || !tmpl) {
        ok = false;
        return;
      }
      const float d = 8.0f + 18.0f * static_cast<float>(i / 8);
      SceneObject* car = Instantiate(*tmpl);
      car->GetTransform().SetPositionAndRotation(lane->PointAt(d), math::LookRotation(lane->DirectionAt(d)));
      auto& agent = car->AddComponent<crowd::TrafficCar>();
      agent.Lane = lane;
      agent.Choice = i;
      car->AddComponent<Rovan::TrafficCarControl>();
    }
  }

  void AddPedestrians(const std::vector<crowd::Walker*>& originals, int n) {
    // Copies of the scene's pedestrians in turn, 2.3 m apart along their lanes.
    const int have = static_cast<int>(originals.size());
    for (int i = have; i < n; ++i) {
      crowd::Walker* from = originals[i % have];
      crowd::WalkPath* path = from->pathFollower().path.Live();
      if (!path || path->LaneCount() == 0) continue;
      SceneObject* copy = InstantiateObject(from->Owner());
      const int lane = i % path->LaneCount();
      const crowd::PathLane* l = path->GetLane(lane);
      float d = l ? path->Wrap(lane, static_cast<float>(i / have) * 2.3f) : 0.0f;
      // On the pavement, as the scene's own start: not in the middle of a crosswalk the cars may be crossing.
      if (l)
        for (const crowd::LaneCrossing& c : l->crossings)
          if (d > c.start - 1.0f && d < c.end + 1.0f) d = path->Wrap(lane, c.end + 1.0f);
      if (auto* w = copy->GetComponent<crowd::Walker>()) w->Place(*path, lane, d);
    }
  }
};

double BaselineSeconds() {
  static double cached = 0.0;
  if (cached > 0.0) return cached;
  Crossing empty(0, 0);
  constexpr int cFrames = 600;
  const double start = ThreadSeconds();
  for (int i = 0; i < cFrames; ++i) empty.rt.RunFrame(cFrame);
  cached = (ThreadSeconds() - start) / cFrames;
  return cached;
}

void Run(benchmark::State& state, int cars, int pedestrians) {
  const double baseline = BaselineSeconds();
  Crossing scene(cars, pedestrians);
  if (!scene.ok) {
    state.SkipWithError("the crossing scene did not load (is the build's generated content there?)");
    return;
  }
  const double start = ThreadSeconds();
  for (auto _ : state) scene.rt.RunFrame(cFrame);
  const double perFrame = (ThreadSeconds() - start) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["agents"] = scene.agents;
  state.counters["hit"] = scene.hits;
  state.counters["cpu_ms"] = perFrame * 1e3;
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio"] = baseline > 0.0 ? perFrame / baseline : 0.0;
  state.counters["us_per_agent"] = scene.agents > 0 ? (perFrame - baseline) * 1e6 / scene.agents : 0.0;
}

void BM_CrossingEmpty(benchmark::State& s) { Run(s, 0, 0); }
void BM_Crossing30Cars(benchmark::State& s) { Run(s, cCars, 0); }
void BM_Crossing200Pedestrians(benchmark::State& s) { Run(s, 0, cPedestrians); }
void BM_Crossing30CarsAndPedestrians(benchmark::State& s) { Run(s, cCars, cPedestrians); }

BENCHMARK(BM_CrossingEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossing30Cars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossing200Pedestrians)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossing30CarsAndPedestrians)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
