// Pedestrians on the null render backend: main-thread CPU per frame of 200
// generated pedestrians (kinematic root body and trigger, nine kinematic
// ragdoll bodies, animator, walker and mover each) walking ten looping blocks
// with four crosswalks each, whose approaches turn the pedestrians' light
// green and red every 8 s so that crowds gather at the kerbs and cross; and,
// as the baseline measured in the same run, the same ground with no one on
// it. Counters: cpu_ms per frame, baseline_ms, ratio, us_per_pedestrian
// ((crowd - empty) / pedestrians), and the frame's split (fixed_ms: the
// behaviours' fixed steps with the physics step; update_ms; render_ms).
//
// BM_CrossingFrame/N: the crossing scene (its 20 pedestrians, traffic cars and
// bicycles, three signalled crossings with their approaches) with pedestrians
// added on its walking paths up to N; us_per_pedestrian there is the cost of
// each added one over the scene as generated, measured in the same run.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "kits/crowd/CrossingApproach.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"
#include "tests/scenarios/TestTrackFixture.h"

using namespace engine;

namespace {

constexpr float cDt = 1.0f / 60.0f;
constexpr int cWarmFrames = 240;  // 4 s: walkers under way, crowds at the kerbs

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// A crossing approach whose pedestrian light alternates every Period seconds.
class BenchApproach : public Behaviour, public crowd::CrossingApproach {
 public:
  float Period = 8.0f;
  float Phase = 0.0f;
  bool forwardMoveState() const override { return !mGreen; }
  bool arrowMoveState() const override { return false; }
  bool flicker() const override { return false; }
  int roamersOnCrosswalk() const override { return 0; }
  bool peopleMoveState() const override { return mGreen; }
  void OnUpdate() override {
    const float t = GetTime().TimeF() + Phase;
    mGreen = static_cast<int>(t / Period) % 2 == 1;
  }

 private:
  bool mGreen = false;
};

/// A copy of a pedestrian template on a lane at a distance, posed there
/// before its bodies enter the world (under an inactive parent).
void Place(Runtime& rt, const Template& t, crowd::WalkPath& path, int lane, float distance) {
  SceneObject& holder = rt.ActiveScene().CreateObject("Staging");
  holder.SetActive(false);
  SceneObject* o = Instantiate(t, &holder.GetTransform());
  int segment = 0;
  Vector3 dir;
  o->GetTransform().SetPosition(path.Sample(lane, distance, segment, dir));
  auto* w = o->GetComponent<crowd::Walker>();
  w->Path = &path;
  w->Lane = lane;
  w->StartDistance = distance;
  o->GetTransform().SetParent(nullptr, true);
  rt.Destroy(holder);
}

struct World {
  Runtime rt;
  bool ok = false;
  std::vector<crowd::WalkPath*> paths;

  World() {
    rovan_test::RegisterTestTrackTypes();
    rt.Assets().SetRoot(ROVAN_SOURCE_ASSETS);
    RenderSystem::Of(rt);
    AudioSystem::Install(rt, std::make_unique<NullAudioBackend>());
  }
  void Ground() {
    auto& g = rt.ActiveScene().CreateObject("Ground").AddComponent<BoxCollider>();
    g.SetSize(Vector3(600.0f, 1.0f, 600.0f));
    g.SetCenter(Vector3(0.0f, -0.5f, 0.0f));
  }
  /// Ten 30 x 20 m blocks in a row, each a two-lane loop with a crosswalk in
  /// the middle of every side.
  void Blocks() {
    for (int b = 0; b < 10; ++b) {
      const float x0 = -250.0f + 50.0f * b;
      SceneObject& a = rt.ActiveScene().CreateObject("Approach " + std::to_string(b));
      a.AddComponent<BenchApproach>().Phase = 1.3f * b;
      SceneObject& o = rt.ActiveScene().CreateObject("Block " + std::to_string(b));
      o.SetActive(false);
      auto& p = o.AddComponent<crowd::WalkPath>();
      p.Loop = true;
      p.Lanes = 2;
      p.LaneWidth = 1.2f;
      p.Points = {{x0, 0, 0},       {x0, 0, 8},       {x0, 0, 12},      {x0, 0, 20},       {x0 + 13, 0, 20},
                  {x0 + 17, 0, 20}, {x0 + 30, 0, 20}, {x0 + 30, 0, 12}, {x0 + 30, 0, 8},   {x0 + 30, 0, 0},
                  {x0 + 17, 0, 0},  {x0 + 13, 0, 0}};
      for (int from : {1, 4, 7, 10}) p.Crosswalks.push_back({from, from + 1, Ref<SceneObject>(&a)});
      o.SetActive(true);
      paths.push_back(&p);
    }
  }
  /// `count` generated pedestrians spread evenly over the paths' lanes.
  bool People(int count, int first = 0) {
    std::vector<Template*> templates;
    for (int i = 1; i <= 6; ++i) {
      auto* t = rt.Assets().Load<Template>("generated/templates/Pedestrian" + std::to_string(i) + ".json");
      if (!t) return false;
      templates.push_back(t);
    }
    const int slots = static_cast<int>(paths.size()) * 2;
    const int perSlot = (count + slots - 1) / slots;
    for (int i = 0; i < count; ++i) {
      const int slot = i % slots, k = i / slots;
      crowd::WalkPath& p = *paths[static_cast<size_t>(slot / 2)];
      const int lane = slot % 2;
      const crowd::PathLane* l = p.GetLane(lane);
      if (!l) return false;
      Place(rt, *templates[static_cast<size_t>((first + i) % 6)], p, lane,
            l->length * (static_cast<float>(k) + 0.5f) / static_cast<float>(perSlot));
    }
    return true;
  }
};

double FrameSeconds(Runtime& rt, int frames) {
  const double start = ThreadSeconds();
  for (int i = 0; i < frames; ++i) rt.RunFrame(cDt);
  return (ThreadSeconds() - start) / frames;
}

double EmptySeconds() {
  static double cached = 0.0;
  if (cached > 0.0) return cached;
  World w;
  w.Ground();
  w.Blocks();
  w.rt.RunFrames(cWarmFrames, cDt);
  cached = FrameSeconds(w.rt, 600);
  return cached;
}

void Measure(benchmark::State& state, Runtime& rt, double baseline, int pedestrians) {
  double fixed = 0.0, update = 0.0, render = 0.0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    rt.RunFrame(cDt);
    const FrameProfile& p = rt.LastFrameProfile();
    fixed += p.fixedMs;
    update += p.updateMs;
    render += p.renderMs;
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double perFrame = (ThreadSeconds() - start) / n;
  state.counters["cpu_ms"] = perFrame * 1e3;
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio"] = baseline > 0.0 ? perFrame / baseline : 0.0;
  state.counters["us_per_pedestrian"] = pedestrians > 0 ? (perFrame - baseline) * 1e6 / pedestrians : 0.0;
  state.counters["fixed_ms"] = fixed / n;
  state.counters["update_ms"] = update / n;
  state.counters["render_ms"] = render / n;
}

void BM_EmptyFrame(benchmark::State& state) {
  World w;
  w.Ground();
  w.Blocks();
  w.rt.RunFrames(cWarmFrames, cDt);
  Measure(state, w.rt, EmptySeconds(), 0);
}

void BM_CrowdFrame(benchmark::State& state) {
  const double baseline = EmptySeconds();
  World w;
  w.Ground();
  w.Blocks();
  const int n = static_cast<int>(state.range(0));
  if (!w.People(n)) {
    state.SkipWithError("the pedestrian templates did not load (is the build's generated content there?)");
    return;
  }
  w.rt.RunFrames(cWarmFrames, cDt);
  Measure(state, w.rt, baseline, n);
}

/// The crossing scene with pedestrians added on its own walking paths up to `total`.
struct Crossing {
  Runtime rt;
  bool ok = false;
  explicit Crossing(int total) {
    rovan_test::RegisterTestTrackTypes();
    LogCapture quiet;
    if (!rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, "crossing")) return;
    std::vector<crowd::WalkPath*> paths = rt.FindObjectsOfType<crowd::WalkPath>();
    const int have = static_cast<int>(rt.FindObjectsOfType<crowd::Walker>().size());
    auto* tmpl = rt.Assets().Load<Template>("generated/templates/Pedestrian1.json");
    if (paths.empty() || !tmpl) return;
    const int add = total - have;
    const int slots = static_cast<int>(paths.size()) * 2;
    const int perSlot = add > 0 ? (add + slots - 1) / slots : 0;
    for (int i = 0; i < add; ++i) {
      const int slot = i % slots, k = i / slots;
      crowd::WalkPath& p = *paths[static_cast<size_t>(slot / 2)];
      const crowd::PathLane* l = p.GetLane(slot % 2);
      if (!l) return;
      Place(rt, *tmpl, p, slot % 2, l->length * (static_cast<float>(k) + 0.37f) / static_cast<float>(perSlot));
    }
    rt.RunFrames(cWarmFrames, cDt);
    ok = true;
  }
};

double CrossingAsGeneratedSeconds() {
  static double cached = 0.0;
  if (cached > 0.0) return cached;
  Crossing c(0);
  if (c.ok) cached = FrameSeconds(c.rt, 600);
  return cached;
}

void BM_CrossingFrame(benchmark::State& state) {
  const double baseline = CrossingAsGeneratedSeconds();
  const int total = static_cast<int>(state.range(0));
  Crossing c(total);
  if (!c.ok) {
    state.SkipWithError("the crossing scene did not load (is the build's generated content there?)");
    return;
  }
  const int generated = 20;
  Measure(state, c.rt, baseline, total > generated ? total - generated : 0);
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingFrame)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
