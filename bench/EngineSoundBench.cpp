// Cost of the engine-sound synthesiser per second of audio (48 kHz), against a
// baseline measured in the same run: one recorded 2 s loop played back at a
// sweeping pitch with linear interpolation, which is what one voice of the
// recorded-loop engine costs a software mixer. Each iteration renders one
// second in 512-frame buffers (the inputs change every buffer, as every frame).
// Counters, per second of audio:
//   synth_us     the synthesiser
//   loop_us      the baseline voice
//   ratio        synth_us / loop_us
//   cpu_percent  synth_us / 10 000: the share of one core the engine takes
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "kits/enginesound/EngineSynth.h"

using namespace engine::enginesound;

namespace {

constexpr int cRate = 48000;
constexpr int cBuffer = 512;

double SynthSecond(EngineSynth& s, std::vector<float>& out, int& step) {
  const auto t0 = std::chrono::steady_clock::now();
  EngineInputs in;
  for (int b = 0; b * cBuffer < cRate; ++b, ++step) {
    in.rpm = 1000.0f + 5000.0f * static_cast<float>((step % 200)) / 200.0f;
    in.throttle = (step / 150) % 3 != 0;
    s.SetInputs(in);
    s.Render(out.data(), cBuffer);
  }
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

double LoopSecond(const std::vector<float>& loop, std::vector<float>& out, double& pos, int& step) {
  const auto t0 = std::chrono::steady_clock::now();
  const double n = static_cast<double>(loop.size());
  for (int b = 0; b * cBuffer < cRate; ++b, ++step) {
    const double pitch = 0.4 + 2.0 * static_cast<double>(step % 200) / 200.0;
    for (int i = 0; i < cBuffer; ++i) {
      const size_t k = static_cast<size_t>(pos);
      const float f = static_cast<float>(pos - static_cast<double>(k));
      const float a = loop[k], c = loop[k + 1 < loop.size() ? k + 1 : 0];
      out[static_cast<size_t>(i)] = a + (c - a) * f;
      pos += pitch;
      if (pos >= n) pos -= n;
    }
  }
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_EngineSynth(benchmark::State& state) {
  EngineVoice v;
  v.cylinders = static_cast<int>(state.range(0));
  if (v.cylinders == 8) {
    v.firingOrder = {1, 8, 4, 3, 6, 5, 7, 2};
    v.banks = {0, 1, 0, 1, 0, 1, 0, 1};
  }
  v.interior = state.range(1) != 0;
  EngineSynth s;
  s.Configure(v, cRate);
  std::vector<float> out(cBuffer), loop(2 * cRate);
  for (size_t i = 0; i < loop.size(); ++i) loop[i] = 0.5f * std::sin(6.2831853f * 90.0f * static_cast<float>(i) / cRate);
  double synth = 0.0, base = 0.0, pos = 0.0;
  int steps = 0, loopSteps = 0;
  for (auto _ : state) {
    synth += SynthSecond(s, out, steps);
    base += LoopSecond(loop, out, pos, loopSteps);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["synth_us"] = synth / n;
  state.counters["loop_us"] = base / n;
  state.counters["ratio"] = base > 0.0 ? synth / base : 0.0;
  state.counters["cpu_percent"] = synth / n / 1e4;
}
// cylinders, interior
BENCHMARK(BM_EngineSynth)->Args({4, 0})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
