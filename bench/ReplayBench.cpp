// The instant replay's cost per frame in the city, on the null render
// backend: the recorder (scan of every known object, samples into the ring)
// and a frame of playback, each timed inside the frame it runs in, against
// the whole frame measured in the same run. Counters: replay_us per frame,
// frame_us, ratio (replay / frame), bytes_per_s of game time the ring takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/replay/ReplaySystem.h"
#include "tests/scenarios/TestTrackFixture.h"

using namespace engine;

namespace {

constexpr float cDt = 1.0f / 60.0f;

/// Runs the replay system's phases for the frame loop and times them.
class TimedReplay final : public RuntimeSystem {
 public:
  explicit TimedReplay(Runtime& rt) : replay(rt) {}
  ReplaySystem replay;
  double seconds = 0.0;
  void OnInputPhase() override { Time([&] { replay.OnInputPhase(); }); }
  void OnAnimate() override { Time([&] { replay.OnAnimate(); }); }
  void OnPreRender() override { Time([&] { replay.OnPreRender(); }); }
  void OnSceneUnloaded(Scene& s) override { replay.OnSceneUnloaded(s); }

 private:
  template <class F>
  void Time(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void Run(benchmark::State& state, const char* scene, bool playback) {
  rovan_test::RegisterTestTrackTypes();
  LogCapture quiet;
  Runtime rt;
  if (!rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS, scene)) {
    state.SkipWithError("the scene did not load (is the build's generated content there?)");
    return;
  }
  auto& timed = static_cast<TimedReplay&>(rt.AdoptSystem(std::make_unique<TimedReplay>(rt)));
  rt.RunFrames(20 * 60, cDt);  // the AI under way, the ring holding 20 s
  const double bytesPerSecond = static_cast<double>(timed.replay.UsedBytes()) / timed.replay.RecordedSeconds();
  if (playback && !timed.replay.Begin()) {
    state.SkipWithError("no replay to play");
    return;
  }
  timed.seconds = 0.0;
  double frame = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    rt.RunFrame(cDt);
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (playback && !timed.replay.Playing()) timed.replay.Rewind(), timed.replay.SetPlaying(true);
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["replay_us"] = timed.seconds / n * 1e6;
  state.counters["frame_us"] = frame / n * 1e6;
  state.counters["ratio"] = frame > 0.0 ? timed.seconds / frame : 0.0;
  state.counters["bytes_per_s"] = bytesPerSecond;
  state.counters["objects"] = static_cast<double>(timed.replay.SlotCount());
  if (playback) timed.replay.End();
}

void BM_RecordCity(benchmark::State& s) { Run(s, "city", false); }
void BM_RecordCityBusy(benchmark::State& s) { Run(s, "city_busy", false); }
void BM_PlaybackCityBusy(benchmark::State& s) { Run(s, "city_busy", true); }

BENCHMARK(BM_RecordCity)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_RecordCityBusy)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_PlaybackCityBusy)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
