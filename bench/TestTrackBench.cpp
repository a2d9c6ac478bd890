// CPU cost of a frame of the test track with 2 000 extra mesh renderers
// (boxes scattered over the asphalt ahead of the camera, 8 materials), against
// the bare test track measured in the same run. Each frame is the render
// system's walk (transforms, materials, handles), the backend's culling,
// sorting and light selection and, on GLES, the GL calls with their uniform
// uploads; the null backend draws nothing, so its time is CPU only. On GLES
// the timer stops when EndFrame returns, before any glFinish: on llvmpipe
// some rasterisation still overlaps the next frame, so read those numbers as
// an upper bound of the submission cost.
//
// Times are the main thread's CPU time (the benchmark's CPU column), which
// leaves out llvmpipe's rasteriser threads: on GLES that is the submission
// cost with GPU work excluded. Counters: draw_calls and items_visible of the
// last frame, cpu_ms per frame, and ratio = cpu_ms over the bare track's
// cpu_ms on the same backend, measured in the same run.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Primitives.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GraphicsContext.h"
#include "tests/scenarios/TestTrackFixture.h"

using namespace engine;

namespace {

constexpr int cExtraRenderers = 2000;

struct Track {
  Runtime rt;
  bool ok = false;
  explicit Track(int extras, GraphicsContext* gl) {
    rovan_test::RegisterTestTrackTypes();
    LogCapture quiet;  // the run's info lines stay out of the report
    ok = rovan_test::LoadTestTrack(rt, ROVAN_SOURCE_ASSETS);
    if (!ok) return;
    rt.RunFrames(1, 1.0f / 60.0f);
    RenderSystem& rs = RenderSystem::Of(rt);
    if (gl) {
      auto backend = std::make_unique<Gles3Backend>(*gl);
      backend->SetOutputSize(1280, 720);
      rs.SetBackend(std::move(backend));
    }
    rs.SetPresentEachFrame(false);
    Random::SetSeed(11);
    Mesh& box = rt.Assets().Create<Mesh>(MakeBoxMesh(Vector3(1.0f)));
    std::vector<Material*> materials;
    for (int i = 0; i < 8; ++i) {
      Material& m = rt.Assets().Create<Material>();
      m.SetColor(Color(0.2f + 0.1f * static_cast<float>(i), 0.5f, 0.8f - 0.1f * static_cast<float>(i), 1.0f));
      materials.push_back(&m);
    }
    for (int i = 0; i < extras; ++i) {
      SceneObject& o = rt.ActiveScene().CreateObject("Extra");
      o.GetTransform().SetPosition(Vector3(Random::Range(-150.0f, 150.0f), 0.5f, Random::Range(-50.0f, 450.0f)));
      o.AddComponent<MeshFilter>().SetSharedMesh(Ref<Mesh>(box));
      o.AddComponent<MeshRenderer>().SetSharedMaterial(Ref<Material>(*materials[static_cast<size_t>(i) % 8]));
    }
    rs.RenderFrame();  // uploads and first-use registration out of the timing
  }
};

GraphicsContext* Gl() {
  static std::unique_ptr<GraphicsContext> context;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!std::getenv("ROVAN_EMULATED")) {
      context = std::make_unique<GraphicsContext>();
      ContextSettings s;
      s.forceOffscreen = true;
      if (!context->Create(s)) context.reset();
    }
  }
  return context.get();
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// Main-thread CPU seconds per frame of the bare track on the same backend, measured once per backend.
double BaselineSeconds(bool gles) {
  static double cached[2] = {0.0, 0.0};
  double& c = cached[gles ? 1 : 0];
  if (c > 0.0) return c;
  Track bare(0, gles ? Gl() : nullptr);
  RenderSystem& rs = RenderSystem::Of(bare.rt);
  constexpr int cFrames = 60;
  const double start = ThreadSeconds();
  for (int i = 0; i < cFrames; ++i) rs.RenderFrame();
  c = (ThreadSeconds() - start) / cFrames;
  return c;
}

void Run(benchmark::State& state, int extras, bool gles) {
  if (gles && !Gl()) {
    state.SkipWithError("no OpenGL ES 3 context here");
    return;
  }
  const double baseline = BaselineSeconds(gles);
  Track track(extras, gles ? Gl() : nullptr);
  if (!track.ok) {
    state.SkipWithError("test_track did not load (is the build's generated content there?)");
    return;
  }
  RenderSystem& rs = RenderSystem::Of(track.rt);
  const double start = ThreadSeconds();
  for (auto _ : state) rs.RenderFrame();
  const double perFrame = (ThreadSeconds() - start) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["draw_calls"] = rs.Stats().drawCalls;
  state.counters["items_visible"] = rs.Stats().itemsVisible;
  state.counters["cpu_ms"] = perFrame * 1e3;
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["ratio"] = baseline > 0.0 ? perFrame / baseline : 0.0;
}

void BM_TrackNull(benchmark::State& s) { Run(s, 0, false); }
void BM_TrackPlus2000Null(benchmark::State& s) { Run(s, cExtraRenderers, false); }
void BM_TrackGles(benchmark::State& s) { Run(s, 0, true); }
void BM_TrackPlus2000Gles(benchmark::State& s) { Run(s, cExtraRenderers, true); }

BENCHMARK(BM_TrackNull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPlus2000Null)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackGles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPlus2000Gles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
