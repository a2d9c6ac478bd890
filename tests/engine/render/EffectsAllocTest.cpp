// Particles and trails allocate nothing per frame once warm: emitting (rate,
// bursts and overrides), stepping, dying, wrapping the trail's ring and
// drawing both into the world batch. Its own executable, because it counts every allocation of the process.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/TrailRenderer.h"
#include "tests/support/CountingAllocator.h"

namespace engine {
namespace {

TEST(EffectsAllocTest, SteadyFramesOfParticlesAndTrailsAllocateNothing) {
  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);
  SceneObject& cam = SceneObject::Create("Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  ParticleSystem& p = SceneObject::Create("Emitter").AddComponent<ParticleSystem>();
  p.SetMaxParticles(500);
  p.SetEmissionRate(600.0f);
  p.SetStartLifetime(0.5f);
  p.SetGravityModifier(1.0f);
  p.SetDuration(0.25f);
  p.SetBursts({{0.0f, 20}, {0.1f, 10}});  // repeated every cycle
  TrailRenderer& t = SceneObject::Create("Trail").AddComponent<TrailRenderer>();
  t.SetCapacity(32);
  t.SetMinVertexDistance(0.0f);
  auto frame = [&](int i) {
    t.GetTransform().SetPosition(Vector3(0.1f * static_cast<float>(i), 0.0f, 5.0f));
    EmitParams burst;
    burst.position = Vector3(0.0f, 0.0f, 5.0f);
    p.Emit(burst, 5);
    rt.RunFrames(1);
  };
  for (int i = 0; i < 120; ++i) frame(i);  // warm-up: batch and frame buffers reach their size
  ASSERT_GT(p.ParticleCount(), 100);
  ASSERT_EQ(t.PointCount(), 32);
  const long before = gAllocations.load();
  for (int i = 120; i < 240; ++i) frame(i);
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(render.Backend().WorldBatch().Vertices().size(), 600u);
}

}  // namespace
}  // namespace engine
