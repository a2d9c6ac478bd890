// Cost of one animation phase for 200 walkers (a looping walk clip turning
// both legs and both arms and bobbing the hips, blending into idle and back
// every 0.5 s), against a baseline that evaluates the same curves and writes
// the same local poses straight from a plain loop. The difference is the
// animator's overhead per frame: parameters, transitions, rest poses for the
// blend and the bindings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/RenderSystem.h"

using namespace engine;

namespace {

constexpr int cWalkers = 200;
constexpr float cStep = 1.0f / 60.0f;
constexpr const char* cJoints[] = {"LegL", "LegR", "ArmL", "ArmR"};

// Builds the controller for both benchmarks, so they evaluate the same curves. The order of the
// curves matters: 0 to 3 follow cJoints and 4 is the hips' bob, and the baseline picks them by
// these indices.
AnimatorController& WalkController(Runtime& rt) {
  AnimatorController& c = rt.Assets().Create<AnimatorController>();
  c.Parameters = {{"Speed", AnimatorParameterType::Float, 0.0f}};
  c.States = {{"Idle", "", 1.0f}, {"Walk", "Walk", 1.0f}};
  // The benchmark feeds only 1 and 0, on either side of 0.5, so one condition holds at a time.
  c.Transitions = {{"Idle", "Walk", {{"Speed", AnimatorConditionMode::Greater, 0.5f}}, 0.2f, false, 1.0f},
                   {"Walk", "Idle", {{"Speed", AnimatorConditionMode::Less, 0.5f}}, 0.2f, false, 1.0f}};
  AnimationClip walk{"Walk", 1.0f, true, false, {}};
  for (int j = 0; j < 4; ++j) {
    // Left limbs get +1 and right limbs -1: at time 0 LegL stands at 30 and LegR at -30. The first
    // and last keys are equal, so the loop closes without a jump.
    const float sign = j % 2 ? -1.0f : 1.0f;
    const Keyframe keys[] = {{0.0f, 30.0f * sign}, {0.5f, -30.0f * sign}, {1.0f, 30.0f * sign}};
    walk.Curves.push_back({std::string("Hips/") + cJoints[j], AnimatedProperty::Rotation, AnimationCurve::FromPoints(keys), {}, {}});
  }
  const Keyframe bob[] = {{0.0f, 1.0f}, {0.25f, 1.05f}, {0.5f, 1.0f}, {0.75f, 1.05f}, {1.0f, 1.0f}};
  walk.Curves.push_back({"Hips", AnimatedProperty::Position, {}, AnimationCurve::FromPoints(bob), {}});
  // The list takes a copy of the clip, so curves pushed to walk after this would not reach the
  // controller.
  c.Clips = {walk};
  return c;
}

struct Figure {
  Transform* hips;
  Transform* joints[4];
};

// The object names must match the clip's paths, such as "Hips/LegL". Both callers construct their
// Runtime before the first figure.
Figure MakeFigure(int i) {
  SceneObject& root = SceneObject::Create("Walker");
  root.GetTransform().SetPosition(Vector3(static_cast<float>(i), 0.0f, 0.0f));
  SceneObject& hips = SceneObject::Create("Hips");
  hips.GetTransform().SetParent(&root.GetTransform(), false);
  Figure f{&hips.GetTransform(), {}};
  for (int j = 0; j < 4; ++j) {
    SceneObject& joint = SceneObject::Create(cJoints[j]);
    joint.GetTransform().SetParent(&hips.GetTransform(), false);
    f.joints[j] = &joint.GetTransform();
  }
  return f;
}

void BM_AnimatorPhase(benchmark::State& state) {
  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);
  AnimatorController& c = WalkController(rt);
  std::vector<Animator*> animators;
  for (int i = 0; i < cWalkers; ++i) {
    Figure f = MakeFigure(i);
    // The animator sits on the hips' parent, the walker's root, because the curve paths start at
    // "Hips".
    Animator& a = f.hips->Parent()->Owner().AddComponent<Animator>();
    a.SetController(Ref<AnimatorController>(&c));
    animators.push_back(&a);
  }
  int frame = 0;
  for (auto _ : state) {
    // Frames 0 to 29 give speed 1 and frames 30 to 59 give 0, a switch every 30 / 60 = 0.5 s.
    const float speed = (frame++ / 30) % 2 ? 0.0f : 1.0f;
    for (Animator* a : animators) a->SetFloat(Animator::Hash("Speed"), speed);
    // Called directly rather than through a runtime frame, so the loop times only the parameter
    // writes and the animation.
    for (Animator* a : animators) a->Animate(cStep);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(render.FramesRendered());
  state.SetItemsProcessed(state.iterations() * cWalkers);
}
BENCHMARK(BM_AnimatorPhase);

void BM_PlainCurveLoopBaseline(benchmark::State& state) {
  Runtime rt;
  RenderSystem::Of(rt);
  AnimatorController& c = WalkController(rt);
  const AnimationClip& walk = c.Clips.front();
  std::vector<Figure> figures;
  for (int i = 0; i < cWalkers; ++i) figures.push_back(MakeFigure(i));
  float time = 0.0f;
  for (auto _ : state) {
    // Wraps at the clip's length of 1 s, keeping the time within the keys.
    time = std::fmod(time + cStep, 1.0f);
    for (const Figure& f : figures) {
      // Joint j and curve j both follow cJoints. All figures share one time and walk throughout,
      // with no parameters, transitions or blending.
      for (int j = 0; j < 4; ++j) f.joints[j]->SetLocalRotation(math::Euler(walk.Curves[j].X.Evaluate(time), 0.0f, 0.0f));
      f.hips->SetLocalPosition(Vector3(0.0f, walk.Curves[4].Y.Evaluate(time), 0.0f));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cWalkers);
}
BENCHMARK(BM_PlainCurveLoopBaseline);

}  // namespace

BENCHMARK_MAIN();
