// Particles and trails allocate nothing per frame once warm: emitting (rate,
// bursts and overrides), stepping, dying, wrapping the trail's ring and
// drawing both into the world batch; animators playing, blending and binding.
// Its own executable, because it counts every allocation of the process.
#include <gtest/gtest.h>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/TrailRenderer.h"
#include "tests/support/CountingAllocator.h"

namespace engine {
namespace {

// Runs the same frame function for a warm-up and for a measured stretch, with the frame index
// carried on so that the trail keeps moving. Only the second stretch has to be free of
// allocations.
TEST(EffectsAllocTest, SteadyFramesOfParticlesAndTrailsAllocateNothing) {
  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);
  SceneObject& cam = SceneObject::Create("Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  ParticleSystem& p = SceneObject::Create("Emitter").AddComponent<ParticleSystem>();
  p.SetMaxParticles(500);
  // At a 0.5 s lifetime the rate alone keeps 300 particles alive, the 5 emitted by hand each frame
  // add 150, and the bursts, 30 per 0.25 s cycle, add 60. That is about 510, so the cap of 500 is
  // exercised as well.
  p.SetEmissionRate(600.0f);
  p.SetStartLifetime(0.5f);
  p.SetGravityModifier(1.0f);
  p.SetDuration(0.25f);
  p.SetBursts({{0.0f, 20}, {0.1f, 10}});  // repeated every cycle
  TrailRenderer& t = SceneObject::Create("Trail").AddComponent<TrailRenderer>();
  t.SetCapacity(32);
  // With no minimum distance each move can add a point, so the 32-point ring is full and wrapping
  // well before the warm-up ends.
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
  // Read after the assertions, so whatever they allocate is not counted.
  const long before = gAllocations.load();
  for (int i = 120; i < 240; ++i) frame(i);
  EXPECT_EQ(gAllocations.load() - before, 0);
  // Shows that the batch was really filled; a count of zero allocations would mean little if
  // nothing had been drawn.
  EXPECT_GT(render.Backend().WorldBatch().Vertices().size(), 600u);
}

TEST(EffectsAllocTest, AnimatorsPlayingBlendingAndBindingAllocateNothing) {
  Runtime rt;
  RenderSystem::Of(rt);
  AnimatorController& c = rt.Assets().Create<AnimatorController>();
  c.Parameters = {{"Speed", AnimatorParameterType::Float, 0.0f},
                  {"Go", AnimatorParameterType::Trigger, 0.0f},
                  {"Shown", AnimatorParameterType::Bool, 1.0f}};
  c.States = {{"Idle", "Idle", 1.0f}, {"Walk", "Walk", 1.0f}};
  AnimatorTransition toWalk{"Idle", "Walk", {{"Speed", AnimatorConditionMode::Greater, 0.5f}}, 0.2f, false, 1.0f};
  AnimatorTransition toIdle{"Walk", "Idle", {{"Speed", AnimatorConditionMode::Less, 0.5f}}, 0.2f, false, 1.0f};
  // An empty source state means any state, and with zero duration this jumps straight into Walk,
  // even out of a blend.
  AnimatorTransition kick{"", "Walk", {{"Go", AnimatorConditionMode::If, 0.0f}}, 0.0f, false, 1.0f};
  c.Transitions = {toWalk, toIdle, kick};
  AnimationClip idle{"Idle", 2.0f, true, false, {}};
  idle.Curves.push_back({"Hips", AnimatedProperty::Position, {}, AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 1.1f), {}});
  AnimationClip walk{"Walk", 1.0f, true, false, {}};
  walk.Curves.push_back({"Hips/Leg", AnimatedProperty::Rotation, AnimationCurve::Linear(0.0f, 30.0f, 1.0f, -30.0f), {}, {}});
  walk.Curves.push_back({"Hips", AnimatedProperty::Scale, {}, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.2f), {}});
  c.Clips = {idle, walk};
  AnimatorBinding glow;
  glow.Kind = AnimatorBindingKind::Emission;
  glow.State = "Walk";
  AnimatorBinding flag;
  flag.Kind = AnimatorBindingKind::Active;
  // Held: switching an object runs its lifecycle calls, an event rather than a
  // per-frame cost; the binding itself is evaluated every frame.
  flag.Parameter = "Shown";
  flag.Path = "Hips/Leg/Flag";
  c.Bindings = {glow, flag};

  SceneObject& figure = SceneObject::Create("Figure");
  figure.AddComponent<MeshRenderer>();
  SceneObject& hips = SceneObject::Create("Hips");
  hips.GetTransform().SetParent(&figure.GetTransform());
  SceneObject& leg = SceneObject::Create("Leg");
  leg.GetTransform().SetParent(&hips.GetTransform());
  // The whole hierarchy exists before the controller is assigned, so the curve and binding paths
  // below Figure have objects to resolve to.
  SceneObject::Create("Flag").GetTransform().SetParent(&leg.GetTransform());
  Animator& anim = figure.AddComponent<Animator>();
  anim.SetController(Ref<AnimatorController>(&c));
  auto frame = [&](int i) {
    // Speed flips every 20 frames, about 0.33 s, which leaves time for each 0.2 s blend to finish.
    // The trigger comes every 50 frames, so it lands in both halves: at frame 150 Speed is 1, at
    // frame 200 it is 0.
    anim.SetFloat("Speed", (i / 20) % 2 ? 1.0f : 0.0f);
    if (i % 50 == 0) anim.SetTrigger(Animator::Hash("Go"));
    rt.RunFrames(1);
  };
  // The warm-up spans three full Speed cycles and three triggers, so each kind of transition has
  // run before counting starts.
  for (int i = 0; i < 120; ++i) frame(i);
  const long before = gAllocations.load();
  for (int i = 120; i < 360; ++i) frame(i);
  EXPECT_EQ(gAllocations.load() - before, 0);
  // Frame 359 falls in a Speed 1 stretch, so the run ends in Walk with the leg turned.
  EXPECT_NE(leg.GetTransform().LocalRotation(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) << "it did animate";
}

}  // namespace
}  // namespace engine
