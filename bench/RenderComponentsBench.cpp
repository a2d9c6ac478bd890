// Cost of the scene-component layer per frame: 2 000 mesh renderers (plus a
// camera, a sun and 6 lamps) walked, turned into draw items and handed to the
// null backend by RenderSystem, against a baseline that submits the same
// prebuilt draw items straight to the backend. Both include the backend's
// culling, sorting and light selection; the difference is the component walk
// (transforms, materials, handles, visibility write-back). GPU time is not
// involved: the null backend draws nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Primitives.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/null/NullBackend.h"

using namespace engine;

namespace {

constexpr int cRenderers = 2000;

struct ComponentScene {
  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);

  ComponentScene() {
    Random::SetSeed(7);
    Mesh& box = rt.Assets().Create<Mesh>(MakeBoxMesh(Vector3(1.0f)));
    Mesh& ground = rt.Assets().Create<Mesh>(MakePlaneMesh(400.0f, 8));
    std::vector<Material*> materials;
    for (int i = 0; i < 8; ++i) {
      Material& m = rt.Assets().Create<Material>();
      m.SetColor(Color(0.2f + 0.1f * i, 0.5f, 0.8f - 0.1f * i, 1.0f));
      materials.push_back(&m);
    }
    SceneObject& cam = SceneObject::Create("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition(Vector3(0, 2, 0));
    cam.AddComponent<Camera>();
    SceneObject& sun = SceneObject::Create("Sun");
    sun.GetTransform().SetEulerAngles(Vector3(50, 30, 0));
    Light& s = sun.AddComponent<Light>();
    s.SetType(LightType::Directional);
    s.SetShadows(true);
    for (int i = 0; i < 6; ++i) {
      SceneObject& lamp = SceneObject::Create("Lamp");
      lamp.GetTransform().SetPosition(Vector3(-15.0f + 6.0f * i, 1, 10));
      lamp.AddComponent<Light>().SetRange(12.0f);
    }
    Add(ground, *materials[0], Vector3(0), Vector3(1));
    for (int i = 0; i < cRenderers; ++i) {
      const Vector3 p(Random::Range(-200.0f, 200.0f), 0.5f, Random::Range(-200.0f, 200.0f));
      const float s = Random::Range(0.5f, 3.0f);
      Add(box, *materials[i % materials.size()], p, Vector3(s));
    }
  }
  void Add(Mesh& mesh, Material& material, const Vector3& position, const Vector3& scale) {
    SceneObject& o = SceneObject::Create("Item");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(scale);
    o.AddComponent<MeshFilter>().SetSharedMesh(Ref<Mesh>(mesh));
    o.AddComponent<MeshRenderer>().SetSharedMaterial(Ref<Material>(material));
  }
};

void BM_ComponentFrame(benchmark::State& state) {
  ComponentScene scene;
  scene.render.RenderFrame();
  for (auto _ : state) scene.render.RenderFrame();
  const FrameStats& s = scene.render.Stats();
  state.counters["items"] = s.itemsSubmitted;
  state.counters["visible"] = s.itemsVisible;
  state.counters["drawCalls"] = s.drawCalls;
}
BENCHMARK(BM_ComponentFrame)->Unit(benchmark::kMicrosecond);

/// The same frame from prebuilt data: what the backend alone costs.
void BM_BackendOnlyBaseline(benchmark::State& state) {
  ComponentScene scene;
  scene.render.RenderFrame();
  std::vector<DrawItem> items;
  std::vector<CameraData> cameras;
  std::vector<LightData> lights;
  for (Camera* c : scene.rt.FindObjectsOfType<Camera>()) cameras.push_back(c->ToData());
  for (Light* l : scene.rt.FindObjectsOfType<Light>()) lights.push_back(l->ToData());
  for (MeshRenderer* r : scene.rt.FindObjectsOfType<MeshRenderer>()) {
    DrawItem item;
    item.mesh = scene.render.HandleFor(*r->Filter()->SharedMesh());
    item.model = r->GetTransform().LocalToWorldMatrix();
    scene.render.BuildMaterial(r->SharedMaterial(), item.material);
    items.push_back(item);
  }
  RenderBackend& b = scene.render.Backend();
  for (auto _ : state) {
    b.BeginFrame();
    for (const CameraData& c : cameras) b.AddCamera(c);
    for (const LightData& l : lights) b.AddLight(l);
    for (const DrawItem& i : items) b.Submit(i);
    b.EndFrame();
  }
  state.counters["drawCalls"] = b.Stats().drawCalls;
}
BENCHMARK(BM_BackendOnlyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
