// The city with everything in it, on the null render backend: main-thread
// CPU per frame of city_busy (30 AI cars, 60 pedestrians, 12 signalled
// crossings with their approaches, 2 300 renderers), of the plain city (3 AI
// cars) and, as the baseline measured in the same run, of the test track.
// Each scene first runs 3 s so the AI cars are under way and the pedestrians
// have reached their kerbs. Counters: cpu_ms per frame, ratio against the
// test track, and the frame's split (fixed_ms: behaviours' fixed steps with
// the physics step; update_ms; render_ms: the render walk with culling).
//
// BM_CityLoadToFirstFrame: from a small scene (the menu when the build has
// one, else the demo scene), the load of city_busy and its first frame, timed
// together as a player meets them after pressing play. The first iteration's
// figure, with the meshes, materials and templates read from disk, is the
// cold_ms counter; later iterations find them cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/scenarios/TestTrackFixture.h"

using namespace engine;

namespace {

constexpr float cDt = 1.0f / 60.0f;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Scene {
  Runtime rt;
  bool ok = false;
  explicit Scene(const char* name) {
    rovan_test::RegisterTestTrackTypes();
    LogCapture quiet;
    ok = rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, name);
    if (ok) rt.RunFrames(180, cDt);
  }
};

double FrameSeconds(Scene& s, int frames) {
  const double start = ThreadSeconds();
  for (int i = 0; i < frames; ++i) s.rt.RunFrame(cDt);
  return (ThreadSeconds() - start) / frames;
}

double BaselineSeconds() {
  static double cached = 0.0;
  if (cached > 0.0) return cached;
  Scene track("test_track");
  if (track.ok) cached = FrameSeconds(track, 300);
  return cached;
}

void RunScene(benchmark::State& state, const char* name) {
  const double baseline = BaselineSeconds();
  Scene scene(name);
  if (!scene.ok) {
    state.SkipWithError("the scene did not load (is the build's generated content there?)");
    return;
  }
  double fixed = 0.0, update = 0.0, render = 0.0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    scene.rt.RunFrame(cDt);
    const FrameProfile& p = scene.rt.LastFrameProfile();
    fixed += p.fixedMs;
    update += p.updateMs;
    render += p.renderMs;
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double perFrame = (ThreadSeconds() - start) / n;
  state.counters["cpu_ms"] = perFrame * 1e3;
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio"] = baseline > 0.0 ? perFrame / baseline : 0.0;
  state.counters["fixed_ms"] = fixed / n;
  state.counters["update_ms"] = update / n;
  state.counters["render_ms"] = render / n;
}

void BM_TestTrackFrame(benchmark::State& s) { RunScene(s, "test_track"); }
void BM_CityFrame(benchmark::State& s) { RunScene(s, "city"); }
void BM_CityBusyFrame(benchmark::State& s) { RunScene(s, "city_busy"); }

void BM_CityLoadToFirstFrame(benchmark::State& state) {
  rovan_test::RegisterTestTrackTypes();
  LogCapture quiet;
  Runtime rt;
  const char* from = "menu";
  if (!rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, from)) {
    from = "demo";
    if (!rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, from)) {
      state.SkipWithError("neither the menu nor the demo scene loaded");
      return;
    }
  }
  rt.RunFrames(2, cDt);
  double cold = -1.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!rt.LoadScene("city_busy") || !rt.ApplyPendingSceneLoad()) {
      state.SkipWithError("city_busy did not load");
      return;
    }
    rt.RunFrame(cDt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (cold < 0.0) cold = seconds;
    state.PauseTiming();
    rt.LoadScene(from);
    rt.ApplyPendingSceneLoad();
    rt.RunFrame(cDt);
    state.ResumeTiming();
  }
  state.counters["cold_ms"] = cold * 1e3;
  state.SetLabel(std::string("from ") + from);
}

BENCHMARK(BM_TestTrackFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityBusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityLoadToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
