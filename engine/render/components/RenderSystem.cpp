/*
 * Turns a runtime's enabled components into one backend frame. Components join and leave lists of
 * raw pointers, so each has to unregister before it is destroyed. A frame walks those lists,
 * resolves meshes and textures to backend handles, submits draw items, adds effects and overlays,
 * ends the frame and then copies visibility back. Handles are cached in the assets and in the
 * renderers, stamped with an epoch that changes with the backend, so a swap makes them stale
 * without visiting their holders.
 */
#include "engine/render/components/RenderSystem.h"

#include <algorithm>
#include <atomic>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/null/NullBackend.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderAssets.h"
#include "engine/render/components/RenderEnvironment.h"
#include "engine/render/components/TerrainRenderer.h"
#include "engine/render/components/Texture.h"
#include "engine/render/components/TrailRenderer.h"

namespace engine {

namespace {
// The counter is shared by all render systems, so a handle cached under one system's epoch never
// matches another's. The first value is 1, which leaves 0 to mean "no handle yet".
uint64_t NextEpoch() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

// Registering twice is harmless: the item keeps its first place and is walked once per frame.
template <class T>
void AddUnique(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

// Keeps the order because the first entry matters for some lists: the front environment is the one
// rendered and the front camera orients the particles. An item that is not in the list is ignored.
template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T& item) {
  auto it = std::find(list.begin(), list.end(), &item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(Runtime& runtime) : mRuntime(runtime) { SetBackend(nullptr); }

RenderSystem::~RenderSystem() = default;

// The asset loaders are registered only on the path that creates the system, so later calls just
// return the existing one.
RenderSystem& RenderSystem::Of(Runtime& runtime) {
  if (RenderSystem* s = runtime.FindSystem<RenderSystem>()) return *s;
  RegisterRenderAssets(runtime.Assets());
  return static_cast<RenderSystem&>(runtime.AdoptSystem(std::make_unique<RenderSystem>(runtime)));
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // The entries are dropped without destroy calls because their handles mean something only to the
  // backend being replaced.
  mMeshHandles.clear();
  mTextureHandles.clear();
  mBackend = backend ? std::move(backend) : std::make_unique<NullBackend>();
  // With a new epoch, handles cached in meshes, textures, renderers and the soft sprite fail their
  // check and are made again on next use.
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
// With A and B enabled in that order, disabling A makes B current; enabling A again puts it behind
// B, so B stays current.
void RenderSystem::Unregister(RenderEnvironment& e) { RemoveKeepingOrder(mEnvironments, e); }
void RenderSystem::Register(TerrainRenderer& t) { AddUnique(mTerrains, t); }
void RenderSystem::Unregister(TerrainRenderer& t) { RemoveKeepingOrder(mTerrains, t); }
void RenderSystem::Register(ParticleSystem& p) { AddUnique(mParticleSystems, p); }
void RenderSystem::Unregister(ParticleSystem& p) { RemoveKeepingOrder(mParticleSystems, p); }
void RenderSystem::Register(TrailRenderer& t) { AddUnique(mTrails, t); }
void RenderSystem::Unregister(TrailRenderer& t) { RemoveKeepingOrder(mTrails, t); }
void RenderSystem::Register(Animator& a) { AddUnique(mAnimators, a); }
// During the animation walk the slot is nulled instead of erased. If b in [a, b, c] switches off
// a, erasing would move c to index 1, which has just been played, and c would miss the frame.
void RenderSystem::Unregister(Animator& a) {
  if (!mAnimating) return RemoveKeepingOrder(mAnimators, a);
  auto it = std::find(mAnimators.begin(), mAnimators.end(), &a);
  if (it != mAnimators.end()) *it = nullptr;
}

void RenderSystem::OnAnimate() {
  const float dt = mRuntime.GetTime().Delta();
  // By index: a binding may switch objects (and their animators) on or off
  // meanwhile; one added now plays from the next frame.
  mAnimating = true;
  const size_t count = mAnimators.size();
  for (size_t i = 0; i < count; ++i)
    if (Animator* a = mAnimators[i]) a->Animate(dt);
  mAnimating = false;
  // Closes the gaps left by animators that unregistered during the walk, once no index into the
  // list is in use.
  std::erase(mAnimators, nullptr);
}

// --- Resources ---------------------------------------------------------------

MeshHandle RenderSystem::HandleFor(Mesh& mesh) {
  // The epoch is tested first, since a handle from an earlier backend could coincide with a valid
  // one in this backend.
  if (mesh.mHandleEpoch == mEpoch && mBackend->GetMesh(mesh.mHandle)) return mesh.mHandle;
  mesh.mHandle = mBackend->CreateMesh(mesh.mData);
  mesh.mHandleEpoch = mEpoch;
  // Pairs the asset reference with its handle, because a destroyed mesh can no longer be asked
  // which handle to release.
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

// A null material resets the whole output, which matters because callers pass a reused scratch
// item that still holds the previous material.
void RenderSystem::BuildMaterial(const Material* material, MaterialData& out) {
  if (!material) {
    out = MaterialData{};
    return;
  }
  material->FillData(out);
  // A texture that is missing or destroyed leaves this field as FillData set it.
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
    // The index stays put after a removal, because the entry moved in from the back has not been
    // tested yet.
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

// The cached result holds while the binding serial, the epoch and the mesh version are unchanged
// and the mesh is alive. The serial is shared by all mesh filters, so a change to it sends every
// renderer through the slow path once.
bool RenderSystem::Resolve(MeshRenderer& renderer) {
  MeshRenderer::Resolved& r = renderer.mResolved;
  if (r.bindings == MeshFilter::BindingSerial() && r.epoch == mEpoch && r.mesh &&
      r.mesh->Version() == r.meshVersion)
    return true;
  // Cleared before the lookup, so a failed resolve leaves no old mesh or handle behind.
  r = MeshRenderer::Resolved{};
  MeshFilter* filter = renderer.Filter();
  Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  if (!mesh) return false;
  const MeshHandle handle = HandleFor(*mesh);
  if (!handle.IsValid()) return false;
  r.mesh = Ref<Mesh>(*mesh);
  r.bindings = MeshFilter::BindingSerial();
  r.epoch = mEpoch;
  r.meshVersion = mesh->Version();
  r.handle = handle;
  r.subMeshes = static_cast<uint32_t>(mesh->SubMeshCount());
  return true;
}

void RenderSystem::SubmitRenderer(MeshRenderer& renderer) {
  // Reset first, so a renderer that returns early below reads as not visible.
  renderer.mVisible = false;
  if (!Resolve(renderer)) return;
  const MeshRenderer::Resolved& r = renderer.mResolved;
  const uint32_t slots = static_cast<uint32_t>(renderer.mMaterials.size());
  // Draws only submeshes that have a material slot: 3 submeshes with 2 slots give 2 items, and the
  // third is not drawn. An empty slot still counts and gets the default material.
  const uint32_t count = std::min(r.subMeshes, slots);
  if (count == 0) return;

  const SceneObject& owner = renderer.Owner();
  DrawItem& item = mItemScratch;
  item.mesh = r.handle;
  item.model = owner.GetTransform().World();
  item.overrides = renderer.mOverrides;
  item.layer = static_cast<uint32_t>(owner.Layer());
  item.castShadows = renderer.mCastShadows;
  item.receiveShadows = renderer.mReceiveShadows;
  uint32_t first = 0;
  for (uint32_t s = 0; s < count; ++s) {
    item.subMesh = s;
    BuildMaterial(renderer.mMaterials[s].Live(), item.material);
    const uint32_t index = mBackend->Submit(item);
    if (s == 0) first = index;
  }
  // Only the first index and a count are kept, which relies on the backend numbering consecutive
  // submits consecutively: first 7 and count 3 stand for items 7, 8 and 9.
  mSubmitted.push_back({&renderer, first, count});
}

// Each call also steps particles and trails, so a second call within one runtime frame simulates
// the same delta again.
void RenderSystem::RenderFrame() {
  // Runs before the frame begins, so no item of the new frame refers to a handle being released.
  ReleaseDeadResources();
  StepEffects();
  RenderBackend& b = *mBackend;
  b.BeginFrame();
  b.SetEnvironment(mEnvironments.empty() ? mDefaultEnvironment : mEnvironments.front()->ToData());
  for (Camera* c : mCameras) b.AddCamera(c->ToData());
  for (Light* l : mLights) b.AddLight(l->ToData());
  mSubmitted.clear();
  // The walk is bound by memory latency, not arithmetic: each renderer's
  // object, its scene object and its transform sit in separate cache lines
  // spread over the heap. Fetch them some renderers ahead, each as soon as
  // the pointer to it is in the cache, so the misses overlap instead of queueing.
  const size_t n = mRenderers.size();
  for (size_t i = 0; i < n; ++i) {
    // Three stages: 16 ahead the renderer is fetched, 8 ahead its owner pointer can be read to
    // fetch the scene object, and 4 ahead the owner leads to the transform. The bounds tests skip
    // the fetches near the end of the list.
    if (i + 16 < n) {
      const char* r = reinterpret_cast<const char*>(mRenderers[i + 16]);
      for (int line = 0; line < 5; ++line) __builtin_prefetch(r + 64 * line);
    }
    if (i + 8 < n) {
      const MeshRenderer* r = mRenderers[i + 8];
      const char* o = reinterpret_cast<const char*>(&r->Owner());
      for (int line = 0; line < 3; ++line) __builtin_prefetch(o + 64 * line);
      __builtin_prefetch(r->mMaterials.data());
    }
    if (i + 4 < n) mRenderers[i + 4]->Owner().GetTransform().PrefetchWorld();
    SubmitRenderer(*mRenderers[i]);
  }
  mSubmittedTerrains.clear();
  for (TerrainRenderer* t : mTerrains) {
    t->mVisible = false;
    if (t->BuildItem(*this, mTerrainItem)) mSubmittedTerrains.emplace_back(t, b.Submit(mTerrainItem));
  }
  DrawEffects(b);
  // Subscribers run after the scene items and effects are in, and before EndFrame, while the
  // batches can still be filled.
  mOverlays.Invoke(b);
  b.EndFrame();
  if (mPresent && b.LastFrameDrawn()) b.Present();
  ++mFramesRendered;

  // Visibility is read only after EndFrame. A renderer counts as visible as soon as one of its
  // items was.
  for (const Submitted& s : mSubmitted) {
    bool visible = false;
    for (uint32_t i = 0; i < s.itemCount && !visible; ++i) visible = b.WasVisible(s.firstItem + i);
    s.renderer->mVisible = visible;
  }
  for (const auto& [terrain, item] : mSubmittedTerrains) terrain->mVisible = b.WasVisible(item);
}

// --- Particles and trails ------------------------------------------------------

void RenderSystem::StepEffects() {
  const Time& time = mRuntime.GetTime();
  const float dt = time.Delta();
  const double now = time.FrameTime();
  for (ParticleSystem* p : mParticleSystems) p->Simulate(dt);
  for (TrailRenderer* t : mTrails) t->UpdateTrail(now);
}

TextureHandle RenderSystem::SoftSprite() {
  // The pixel data outlives a backend swap; only the texture handle is created again.
  if (mSoftSpriteEpoch == mEpoch && mBackend->GetTexture(mSoftSprite)) return mSoftSprite;
  if (!mSoftSpriteData) {
    // 32 x 32 white disc whose alpha falls as (1 - r^2)^2 from the centre to the edge.
    constexpr int cSize = 32;
    mSoftSpriteData = std::make_shared<TextureData>(cSize, cSize, 0xFFFFFF00u, false);
    mSoftSpriteData->SetName("ParticleSoftSprite");
    mSoftSpriteData->SetWrap(TextureWrap::Clamp);
    mSoftSpriteData->SetFilter(TextureFilter::Linear);
    for (int y = 0; y < cSize; ++y) {
      for (int x = 0; x < cSize; ++x) {
        // Samples at pixel centres, mapped to -1..1. For x = 24, y = 16: u = 0.531, v = 0.031, k =
        // 0.717, and k * k * 255 rounds to alpha 131. In the corners k clamps to 0.
        const float u = (x + 0.5f) / cSize * 2.0f - 1.0f;
        const float v = (y + 0.5f) / cSize * 2.0f - 1.0f;
        const float k = std::max(0.0f, 1.0f - (u * u + v * v));
        mSoftSpriteData->SetPixel(x, y, 255, 255, 255, static_cast<uint8_t>(k * k * 255.0f + 0.5f));
      }
    }
  }
  mSoftSprite = mBackend->CreateTexture(mSoftSpriteData);
  mSoftSpriteEpoch = mEpoch;
  return mSoftSprite;
}

void RenderSystem::DrawEffects(RenderBackend& b) {
  if (mParticleSystems.empty() && mTrails.empty()) return;
  QuadBatch& batch = b.WorldBatch();
  // Without a camera there is no facing direction, so particles are skipped while trails are still
  // drawn.
  if (!mParticleSystems.empty() && !mCameras.empty()) {
    const Quaternion facing = mCameras.front()->ToData().rotation;
    const Vector3 right = facing * Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 up = facing * Vector3(0.0f, 1.0f, 0.0f);
    static constexpr Vector2 cUvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const TextureHandle soft = SoftSprite();
    for (ParticleSystem* system : mParticleSystems) {
      Texture* own = system->SpriteTexture();
      const TextureHandle texture = own ? HandleFor(*own) : soft;
      for (const Particle& p : system->Particles()) {
        const float half = 0.5f * system->SizeOf(p);
        const Vector3 r = right * half;
        const Vector3 u = up * half;
        const Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        batch.AddQuad(corners, cUvs, system->ColorOf(p), texture);
      }
    }
  }
  const double now = mRuntime.GetTime().FrameTime();
  for (TrailRenderer* trail : mTrails) {
    const int n = trail->PointCount();
    if (n < 2) continue;
    const float half = 0.5f * trail->Width();
    const Color& color = trail->TrailColor();
    // A trail of n points gives n - 1 segments, each with its own side vector.
    for (int i = 0; i + 1 < n; ++i) {
      const TrailRenderer::Point& p0 = trail->GetPoint(i);
      const TrailRenderer::Point& p1 = trail->GetPoint(i + 1);
      const Vector3 along = p1.position - p0.position;
      const Vector3 across = glm::cross(p0.up, along);
      const float length = glm::length(across);
      // Skips segments whose points coincide or that run along the up vector, where no sideways
      // direction exists. Written as a negation so that NaN is skipped too.
      if (!(length > 1e-6f)) continue;
      // Scales the cross product to half the width. With up (0,1,0), along (0,0,2) and width 0.2,
      // across is (2,0,0) with length 2, so side is (0.1,0,0).
      const Vector3 side = across * (half / length);
      Vector4 c0 = color.ToVector4();
      Vector4 c1 = c0;
      // Each end fades by its own point's age, and the alpha is interpolated between them along
      // the ribbon.
      c0.w *= trail->FadeOf(p0, now);
      c1.w *= trail->FadeOf(p1, now);
      const BatchVertex a{p0.position - side, {0.0f, 0.0f}, c0};
      const BatchVertex bb{p0.position + side, {1.0f, 0.0f}, c0};
      const BatchVertex c{p1.position + side, {1.0f, 1.0f}, c1};
      const BatchVertex d{p1.position - side, {0.0f, 1.0f}, c1};
      batch.AddTriangle(a, bb, c, TextureHandle{});
      batch.AddTriangle(a, c, d, TextureHandle{});
    }
  }
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  Image image;
  // A frame that only ran the frame graph is drawn now, as it was described.
  if (!mBackend->LastFrameDrawn()) mBackend->DrawLastFrame();
  if (!mBackend->ReadPixels(image) || image.Empty()) {
    Log::Error("{0}: no screenshot written: the {1} renderer has no image of the last frame", path,
               mBackend->Name());
    return false;
  }
  return SavePng(image, path);
}

}  // namespace engine
