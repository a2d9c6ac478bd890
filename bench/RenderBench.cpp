// Renderer CPU cost per frame: 2 000 draw items through culling, sorting, light
// selection and (on GLES) uniform upload and draw submission, against a
// baseline that only culls the same items. GPU time is excluded: the CPU column
// is the calling thread's time, and llvmpipe rasterises on its own threads.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/engine/render/TestMeshes.h"
#include "engine/render/Frustum.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GraphicsContext.h"
#include "engine/render/null/NullBackend.h"

using namespace engine;

namespace {

constexpr int cItems = 2000;

/// 2 000 boxes of a few sizes and materials scattered over 400 m x 400 m
/// around a camera at the centre, plus a ground plane, a sun and 6 lamps.
struct Scene {
  std::vector<std::shared_ptr<MeshData>> meshes;
  std::vector<Matrix4> models;
  // Index into meshes for each model, and equally into the handles from Register, which keeps the
  // order of meshes. Entry 0 is the ground plane, so values here run from 1 to 3.
  std::vector<int> meshOf;
  std::vector<MaterialData> materials;
  CameraData camera;
  std::vector<LightData> lights;

  Scene() {
    meshes.push_back(testing::MakePlane(400.0f));
    meshes.push_back(testing::MakeBox(Vector3(1.0f)));
    meshes.push_back(testing::MakeBox(Vector3(2.0f, 1.5f, 4.5f)));
    meshes.push_back(testing::MakeBox(Vector3(8.0f, 12.0f, 8.0f)));
    uint32_t seed = 12345u;
    // Linear congruential step on a uint32_t, which wraps by definition, so the fixed seed repeats
    // the same scene. Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing
    // by 2^24 keeps the result in [0, 1).
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) / 16777216.0f;
    };
    for (int m = 0; m < 8; ++m) {
      MaterialData mat;
      mat.color = Color{next(), next(), next(), 1.0f};
      mat.smoothness = next();
      mat.emissionEnabled = m == 7;
      mat.emissionColor = Color{1.0f, 0.3f, 0.1f, 1.0f};
      materials.push_back(mat);
    }
    for (int i = 0; i < cItems; ++i) {
      const Vector3 p((next() - 0.5f) * 400.0f, 0.75f, (next() - 0.5f) * 400.0f);
      models.push_back(glm::rotate(glm::translate(Matrix4(1.0f), p), next() * 6.28f, Vector3(0, 1, 0)));
      // The cast binds before the remainder: a draw of 0.5 gives 1.5, truncated to 1, and the
      // added 1 selects mesh 2. That offset keeps the plane out of the scattered items.
      meshOf.push_back(1 + static_cast<int>(next() * 3.0f) % 3);
    }
    camera.position = Vector3(0.0f, 2.0f, -20.0f);
    camera.farClip = 500.0f;
    LightData sun;
    sun.type = LightType::Directional;
    sun.direction = glm::normalize(Vector3(0.4f, -1.0f, 0.3f));
    sun.castShadows = true;
    lights.push_back(sun);
    for (int l = 0; l < 6; ++l) {
      LightData lamp;
      lamp.type = l % 2 ? LightType::Spot : LightType::Point;
      lamp.position = Vector3((l - 3) * 6.0f, 1.0f, 10.0f + l * 5.0f);
      lamp.range = 25.0f;
      lamp.intensity = 2.0f;
      lights.push_back(lamp);
    }
  }

  void Submit(RenderBackend& backend, const std::vector<MeshHandle>& handles) const {
    backend.BeginFrame();
    backend.AddCamera(camera);
    for (const LightData& l : lights) backend.AddLight(l);
    DrawItem ground;
    ground.mesh = handles[0];
    backend.Submit(ground);
    DrawItem item;
    for (int i = 0; i < cItems; ++i) {
      item.mesh = handles[meshOf[i]];
      item.model = models[i];
      // Materials cycle with the item number, so neighbouring submissions differ: items 7 and 8
      // use materials 7 and 0. One DrawItem serves the whole loop, so a field that varies must be
      // set on each pass or it keeps the previous item's value.
      item.material = materials[i % materials.size()];
      backend.Submit(item);
    }
    backend.EndFrame();
  }

  std::vector<MeshHandle> Register(RenderBackend& backend) const {
    std::vector<MeshHandle> handles;
    for (const auto& m : meshes) handles.push_back(backend.CreateMesh(m));
    return handles;
  }
};

const Scene& TheScene() {
  // Built on the first call and then shared. The benchmarks call this before their timed loops, so
  // construction stays out of the measurements.
  static const Scene scene;
  return scene;
}

// Baseline: world boxes and the frustum test for the same items, nothing else.
void BM_CullOnlyBaseline(benchmark::State& state) {
  const Scene& s = TheScene();
  int visible = 0;
  for (auto _ : state) {
    const Frustum f(s.camera.ViewProjection(16.0f / 9.0f));
    visible = 0;
    for (int i = 0; i < cItems; ++i) {
      const engine::Bounds& local = s.meshes[s.meshOf[i]]->Bounds();
      const Matrix4& m = s.models[i];
      const Vector3 c = Vector3(m * Vector4(local.Center(), 1.0f));
      const Vector3 e = local.Extents();
      Vector3 we;
      // glm indexes columns first, so m[1][r] is row r of the local y axis. Summing absolute
      // values gives the half size of the world box around the rotated one: extents (1, 0.75,
      // 2.25) turned 90 degrees about y become (2.25, 0.75, 1).
      for (int r = 0; r < 3; ++r) we[r] = std::fabs(m[0][r]) * e.x + std::fabs(m[1][r]) * e.y + std::fabs(m[2][r]) * e.z;
      visible += f.Intersects(c, we);
    }
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
}
BENCHMARK(BM_CullOnlyBaseline);

void BM_NullBackendFrame(benchmark::State& state) {
  const Scene& s = TheScene();
  NullBackend backend;
  backend.SetOutputSize(1280, 720);
  const auto handles = s.Register(backend);
  s.Submit(backend, handles);  // warm the queues' capacity
  for (auto _ : state) s.Submit(backend, handles);
  state.counters["visible"] = backend.Stats().itemsVisible;
  state.counters["draw_calls"] = backend.Stats().drawCalls;
  state.counters["shadow_draws"] = backend.Stats().shadowCasters;
}
BENCHMARK(BM_NullBackendFrame);

GraphicsContext* SharedContext() {
  // The initialiser runs once, so a failed creation is remembered as null and not retried for the
  // second shadow_res run. A successful context is never deleted.
  static GraphicsContext* context = [] {
    // Has to come before Create to take effect; the final 0 leaves an SDL_VIDEODRIVER that is
    // already set alone.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto* c = new GraphicsContext();
    ContextSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.forceOffscreen = true;
    if (!c->Create(settings)) {
      delete c;
      return static_cast<GraphicsContext*>(nullptr);
    }
    return c;
  }();
  return context;
}

void BM_Gles3OffscreenFrame(benchmark::State& state) {
  GraphicsContext* context = SharedContext();
  if (!context) {
    state.SkipWithError("no GLES 3 context on this machine");
    return;
  }
  const Scene& s = TheScene();
  Gles3Backend backend(*context);
  RenderSettings settings;
  settings.shadowResolution = static_cast<int>(state.range(0));
  backend.SetSettings(settings);
  const auto handles = s.Register(backend);
  s.Submit(backend, handles);
  backend.Present();
  for (auto _ : state) {
    s.Submit(backend, handles);
    backend.Present();
  }
  state.counters["visible"] = backend.Stats().itemsVisible;
  state.counters["draw_calls"] = backend.Stats().drawCalls;
  state.counters["shadow_draws"] = backend.Stats().shadowCasters;
}
BENCHMARK(BM_Gles3OffscreenFrame)->Arg(0)->Arg(2048)->ArgName("shadow_res");

/// Console output plus the ratio of every frame benchmark to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Skips failed runs and aggregates such as mean or median. Repetitions share a name, so the
      // last one wins. The time is in the benchmark's own unit, so the ratios hold only while the
      // benchmarks here use the same one.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) mCpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Looked up after the runs have finished, so registration order does not matter. A filter that
    // excludes the baseline leaves no entry and no ratios are printed. With 50 us for the
    // baseline, a 400 us frame prints as 8.0x.
    const auto base = mCpu.find("BM_CullOnlyBaseline");
    if (base == mCpu.end() || base->second <= 0.0) return;
    std::printf("\nCPU time per frame relative to culling the same %d items only:\n", cItems);
    for (const auto& [name, cpu] : mCpu) {
      if (name != base->first) std::printf("  %-40s %8.1fx\n", name.c_str(), cpu / base->second);
    }
  }

 private:
  std::map<std::string, double> mCpu;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so anything left over stops the program
  // before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
