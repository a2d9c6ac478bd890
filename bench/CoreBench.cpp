// Frame-loop costs: update dispatch against a plain virtual loop, and sequence resumption.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Runtime.h"

using namespace engine;

namespace {

constexpr int cCount = 10000;

struct Ticker : Behaviour {
  float value = 0.0f;
  void OnUpdate() override { value += 1.0f; }
};

struct Waiter : Behaviour {
  int resumes = 0;
  void OnStart() override { StartSequence(Loop()); }
  Sequence Loop() {
    while (true) {
      ++resumes;
      co_await NextFrame();
    }
  }
};

struct TickerScene {
  Runtime rt;
  std::vector<Behaviour*> behaviours;
  TickerScene() {
    for (int i = 0; i < cCount; ++i) behaviours.push_back(&rt.ActiveScene().CreateObject("t").AddComponent<Ticker>());
    rt.RunFrame(0.001f);  // starts
  }
};

// The engine's update phase: a whole frame with 10 000 update receivers.
void BM_EngineUpdateDispatch(benchmark::State& state) {
  TickerScene scene;
  for (auto _ : state) scene.rt.RunFrame(0.001f);
  state.SetItemsProcessed(state.iterations() * cCount);
}
BENCHMARK(BM_EngineUpdateDispatch);

// Baseline: the same objects, called through a plain loop of virtual calls.
void BM_PlainVirtualLoop(benchmark::State& state) {
  TickerScene scene;
  for (auto _ : state) {
    for (Behaviour* b : scene.behaviours) b->OnUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cCount);
}
BENCHMARK(BM_PlainVirtualLoop);

// 10 000 sequences each waiting one frame, resumed by the frame loop.
void BM_ResumeSequencesWaitingOneFrame(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < cCount; ++i) rt.ActiveScene().CreateObject("w").AddComponent<Waiter>();
  rt.RunFrame(0.001f);
  for (auto _ : state) rt.RunFrame(0.001f);
  state.SetItemsProcessed(state.iterations() * cCount);
  state.counters["ns_per_sequence"] =
      benchmark::Counter(static_cast<double>(cCount) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeSequencesWaitingOneFrame);

}  // namespace

BENCHMARK_MAIN();
