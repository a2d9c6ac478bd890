// Cost of stepping 10 000 live particles (gravity on, none dying, none
// emitted) through ParticleSystem::Simulate, against a baseline that runs the
// same integration over a plain vector of the same particles. The difference
// is the emitter's overhead per step: guards, the death test and the
// emission bookkeeping. Drawing is not included.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"

using namespace engine;

namespace {

constexpr int cParticles = 10000;
constexpr float cStep = 1.0f / 60.0f;

void FillEmitter(ParticleSystem& p) {
  p.Stop(true);
  p.SetMaxParticles(cParticles);
  p.SetGravityModifier(1.0f);
  for (int i = 0; i < cParticles; ++i) {
    EmitParams e;
    e.position = Vector3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100));
    e.velocity = Vector3(0.0f, 5.0f, 1.0f);
    e.lifetime = 1e9f;
    p.Emit(e, 1);
  }
}

void BM_ParticleSystemSimulate(benchmark::State& state) {
  Runtime rt;
  RenderSystem::Of(rt);
  ParticleSystem& p = SceneObject::Create("Emitter").AddComponent<ParticleSystem>();
  FillEmitter(p);
  for (auto _ : state) {
    p.Simulate(cStep);
    benchmark::DoNotOptimize(p.Particles().data());
  }
  state.SetItemsProcessed(state.iterations() * p.ParticleCount());
}
BENCHMARK(BM_ParticleSystemSimulate);

void BM_PlainLoopBaseline(benchmark::State& state) {
  Runtime rt;
  RenderSystem::Of(rt);
  ParticleSystem& p = SceneObject::Create("Emitter").AddComponent<ParticleSystem>();
  FillEmitter(p);
  std::vector<Particle> particles(p.Particles().begin(), p.Particles().end());
  const Vector3 gravity(0.0f, -ParticleSystem::cGravity, 0.0f);
  for (auto _ : state) {
    for (Particle& q : particles) {
      q.age += cStep;
      q.velocity += gravity * cStep;
      q.position += q.velocity * cStep;
    }
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles.size()));
}
BENCHMARK(BM_PlainLoopBaseline);

}  // namespace

BENCHMARK_MAIN();
