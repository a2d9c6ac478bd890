#include "engine/render/components/RenderSystem.h"

#include <algorithm>
#include <atomic>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/null/NullBackend.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderAssets.h"
#include "engine/render/components/RenderEnvironment.h"
#include "engine/render/components/TerrainRenderer.h"
#include "engine/render/components/Texture.h"

namespace engine {

namespace {
uint64_t NextEpoch() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

template <class T>
void AddUnique(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T& item) {
  auto it = std::find(list.begin(), list.end(), &item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(Runtime& runtime) : mRuntime(runtime) { SetBackend(nullptr); }

RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Of(Runtime& runtime) {
  if (RenderSystem* s = runtime.FindSystem<RenderSystem>()) return *s;
  RegisterRenderAssets(runtime.Assets());
  return static_cast<RenderSystem&>(runtime.AdoptSystem(std::make_unique<RenderSystem>(runtime)));
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  mMeshHandles.clear();
  mTextureHandles.clear();
  mBackend = backend ? std::move(backend) : std::make_unique<NullBackend>();
  mEpoch = NextEpoch();
}

// --- Registration ------------------------------------------------------------

void RenderSystem::Register(MeshRenderer& r) { AddUnique(mRenderers, r); }
void RenderSystem::Unregister(MeshRenderer& r) { RemoveKeepingOrder(mRenderers, r); }
void RenderSystem::Register(Camera& c) { AddUnique(mCameras, c); }
void RenderSystem::Unregister(Camera& c) { RemoveKeepingOrder(mCameras, c); }
void RenderSystem::Register(Light& l) { AddUnique(mLights, l); }
void RenderSystem::Unregister(Light& l) { RemoveKeepingOrder(mLights, l); }
void RenderSystem::Register(RenderEnvironment& e) { AddUnique(mEnvironments, e); }
void RenderSystem::Unregister(RenderEnvironment& e) { RemoveKeepingOrder(mEnvironments, e); }
void RenderSystem::Register(TerrainRenderer& t) { AddUnique(mTerrains, t); }
void RenderSystem::Unregister(TerrainRenderer& t) { RemoveKeepingOrder(mTerrains, t); }

// --- Resources ---------------------------------------------------------------

MeshHandle RenderSystem::HandleFor(Mesh& mesh) {
  if (mesh.mHandleEpoch == mEpoch && mBackend->GetMesh(mesh.mHandle)) return mesh.mHandle;
  mesh.mHandle = mBackend->CreateMesh(mesh.mData);
  mesh.mHandleEpoch = mEpoch;
  mMeshHandles.emplace_back(Ref<Mesh>(mesh), mesh.mHandle);
  return mesh.mHandle;
}

TextureHandle RenderSystem::HandleFor(Texture& texture) {
  if (texture.mHandleEpoch == mEpoch && mBackend->GetTexture(texture.mHandle)) return texture.mHandle;
  texture.mHandle = mBackend->CreateTexture(texture.mData);
  texture.mHandleEpoch = mEpoch;
  mTextureHandles.emplace_back(Ref<Texture>(texture), texture.mHandle);
  return texture.mHandle;
}

void RenderSystem::BuildMaterial(const Material* material, MaterialData& out) {
  if (!material) {
    out = MaterialData{};
    return;
  }
  material->FillData(out);
  if (Texture* t = material->mMainTexture.Live()) out.mainTexture = HandleFor(*t);
  if (Texture* t = material->mEmissionMap.Live()) out.emissionMap = HandleFor(*t);
}

void RenderSystem::ReleaseDeadResources() {
  // Swap-and-pop: the order of these lists means nothing.
  for (size_t i = 0; i < mMeshHandles.size();) {
    if (mMeshHandles[i].first) {
      ++i;
      continue;
    }
    mBackend->DestroyMesh(mMeshHandles[i].second);
    mMeshHandles[i] = std::move(mMeshHandles.back());
    mMeshHandles.pop_back();
  }
  for (size_t i = 0; i < mTextureHandles.size();) {
    if (mTextureHandles[i].first) {
      ++i;
      continue;
    }
    mBackend->DestroyTexture(mTextureHandles[i].second);
    mTextureHandles[i] = std::move(mTextureHandles.back());
    mTextureHandles.pop_back();
  }
}

// --- Frame -------------------------------------------------------------------

void RenderSystem::OnRender() { RenderFrame(); }

void RenderSystem::SubmitRenderer(MeshRenderer& renderer) {
  renderer.mVisible = false;
  MeshFilter* filter = renderer.Filter();
  Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  if (!mesh) return;
  const MeshHandle handle = HandleFor(*mesh);
  if (!handle.IsValid()) return;

  DrawItem item;
  item.mesh = handle;
  item.model = renderer.GetTransform().LocalToWorldMatrix();
  item.overrides = renderer.mOverrides;
  item.layer = static_cast<uint32_t>(renderer.Owner().Layer());
  item.castShadows = renderer.mCastShadows;
  item.receiveShadows = renderer.mReceiveShadows;

  const uint32_t subMeshes = static_cast<uint32_t>(mesh->SubMeshCount());
  const uint32_t slots = static_cast<uint32_t>(renderer.mMaterials.size());
  const uint32_t count = std::min(subMeshes, slots);
  if (count == 0) return;
  uint32_t first = 0;
  for (uint32_t s = 0; s < count; ++s) {
    item.subMesh = s;
    BuildMaterial(renderer.mMaterials[s].Live(), item.material);
    const uint32_t index = mBackend->Submit(item);
    if (s == 0) first = index;
  }
  mSubmitted.push_back({&renderer, first, count});
}

void RenderSystem::RenderFrame() {
  ReleaseDeadResources();
  RenderBackend& b = *mBackend;
  b.BeginFrame();
  b.SetEnvironment(mEnvironments.empty() ? mDefaultEnvironment : mEnvironments.front()->ToData());
  for (Camera* c : mCameras) b.AddCamera(c->ToData());
  for (Light* l : mLights) b.AddLight(l->ToData());
  mSubmitted.clear();
  for (MeshRenderer* r : mRenderers) SubmitRenderer(*r);
  mSubmittedTerrains.clear();
  for (TerrainRenderer* t : mTerrains) {
    t->mVisible = false;
    if (t->BuildItem(*this, mTerrainItem)) mSubmittedTerrains.emplace_back(t, b.Submit(mTerrainItem));
  }
  mOverlays.Invoke(b);
  b.EndFrame();
  if (mPresent) b.Present();
  ++mFramesRendered;

  for (const Submitted& s : mSubmitted) {
    bool visible = false;
    for (uint32_t i = 0; i < s.itemCount && !visible; ++i) visible = b.WasVisible(s.firstItem + i);
    s.renderer->mVisible = visible;
  }
  for (const auto& [terrain, item] : mSubmittedTerrains) terrain->mVisible = b.WasVisible(item);
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  Image image;
  if (!mBackend->ReadPixels(image) || image.Empty()) {
    Log::Error("{0}: no screenshot written: the {1} renderer has no image of the last frame", path,
               mBackend->Name());
    return false;
  }
  return SavePng(image, path);
}

}  // namespace engine
