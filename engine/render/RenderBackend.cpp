/*
 * Keeps meshes and textures in slot tables addressed by generation-checked handles, and turns one
 * frame's cameras, lights and draw items into an ordered run of drawing hooks. Submissions are
 * appended between BeginFrame and EndFrame; EndFrame then calls RunFrameGraph, which prepares the
 * items' world boxes and, camera by camera, fits the shadow map, culls, picks lights and sorts.
 * mPrepared, mFrameVisibility and mLightsSelected run parallel to mItems, so one item index serves
 * all of them. With drawing off the scene hooks are skipped, but culling and counting still run.
 */
#include "engine/render/RenderBackend.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Light indices are stored as uint16_t in PreparedItem and mLightScratch, so this cap must stay
// within 65536.
constexpr size_t cMaxFrameLights = 1024;
// Width of the depth field at the bottom of an opaque sort key; the mesh index sits directly above
// it, so widening it means moving the texture shift in CullAndSort too.
constexpr uint32_t cDepthBits = 20;
constexpr uint32_t cDepthMax = (1u << cDepthBits) - 1u;
/// How far behind the camera's shadow sphere a caster may stand and still
/// throw a shadow into it (m): tall buildings and slopes up-sun of the view.
constexpr float cShadowCasterReach = 100.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Resolves a handle to its live slot, or null. After slot 3 is destroyed and reused, its
// generation goes from 1 to 2, so an old {3, 1} handle no longer matches. The pointer goes into
// the vector, so a later Allocate that grows the table invalidates it.
template <class Slot>
const Slot* Lookup(const std::vector<Slot>& slots, uint32_t index, uint32_t generation) {
  if (generation == 0 || index >= slots.size()) return nullptr;
  const Slot& s = slots[index];
  // A destroyed slot keeps its generation until it is reused, so the data test is what rejects its
  // old handle in the meantime.
  return (s.generation == generation && s.data) ? &s : nullptr;
}

// Takes the most recently freed slot, or appends one, and raises its generation so that handles
// from the slot's earlier use stop matching.
template <class Slot, class Data>
std::pair<uint32_t, uint32_t> Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& freeList,
                                       std::shared_ptr<const Data> data) {
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  Slot& s = slots[index];
  // Generations start at 1 and skip 0 on wrap-around, so a zeroed handle never matches.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  s.data = std::move(data);
  return {index, s.generation};
}

}  // namespace

RenderBackend::RenderBackend() = default;
RenderBackend::~RenderBackend() = default;

// --- Resources -------------------------------------------------------------

MeshHandle RenderBackend::CreateMesh(std::shared_ptr<const MeshData> data) {
  if (!data) {
    Log::Error("Renderer: CreateMesh was given no mesh data");
    return {};
  }
  auto [index, generation] = Allocate(mMeshes, mFreeMeshes, std::move(data));
  return MeshHandle{index, generation};
}

// The lookup makes a second destroy of the same handle a no-op; without it the index would enter
// the free list twice and two meshes would share a slot.
void RenderBackend::DestroyMesh(MeshHandle h) {
  if (!Lookup(mMeshes, h.index, h.generation)) return;
  // The hook runs before the data is released and before the index can be reused, so a backend can
  // still find the slot's contents while dropping its own copy.
  OnMeshDestroyed(h.index);
  mMeshes[h.index].data.reset();
  mFreeMeshes.push_back(h.index);
}

const MeshData* RenderBackend::GetMesh(MeshHandle h) const {
  const MeshSlot* s = MeshSlotOf(h);
  return s ? s->data.get() : nullptr;
}

TextureHandle RenderBackend::CreateTexture(std::shared_ptr<const TextureData> data) {
  if (!data) {
    Log::Error("Renderer: CreateTexture was given no texture data");
    return {};
  }
  auto [index, generation] = Allocate(mTextures, mFreeTextures, std::move(data));
  return TextureHandle{index, generation};
}

void RenderBackend::DestroyTexture(TextureHandle h) {
  if (!Lookup(mTextures, h.index, h.generation)) return;
  OnTextureDestroyed(h.index);
  mTextures[h.index].data.reset();
  mFreeTextures.push_back(h.index);
}

const TextureData* RenderBackend::GetTexture(TextureHandle h) const {
  const TextureSlot* s = TextureSlotOf(h);
  return s ? s->data.get() : nullptr;
}

const RenderBackend::MeshSlot* RenderBackend::MeshSlotOf(MeshHandle h) const {
  return Lookup(mMeshes, h.index, h.generation);
}

const RenderBackend::TextureSlot* RenderBackend::TextureSlotOf(TextureHandle h) const {
  return Lookup(mTextures, h.index, h.generation);
}

// --- Settings ----------------------------------------------------------------

void RenderBackend::SetSettings(const RenderSettings& s) {
  RenderSettings c = s;
  // Shadow maps are square powers of two between 256 and 4096 texels, or off.
  if (c.shadowResolution <= 0) {
    c.shadowResolution = 0;
  } else {
    // Rounds up to the next power of two: 1500 becomes 2048, 100 becomes 256, and anything above
    // 2048 becomes 4096.
    int r = 256;
    while (r < c.shadowResolution && r < 4096) r *= 2;
    c.shadowResolution = r;
  }
  if (!std::isfinite(c.shadowDistance) || c.shadowDistance <= 1.0f) c.shadowDistance = 80.0f;
  // Rounds down to a supported step, so 5 samples become 4 and zero or negative counts become 1.
  c.msaaSamples = c.msaaSamples >= 8 ? 8 : c.msaaSamples >= 4 ? 4 : c.msaaSamples >= 2 ? 2 : 1;
  c.resolutionScale = std::isfinite(c.resolutionScale) ? std::clamp(c.resolutionScale, 0.25f, 2.0f) : 1.0f;
  mSettings = c;
}

void RenderBackend::SetOutputSize(int width, int height) {
  // At least one pixel each way, so a zero-sized output still gives the scene size something to
  // scale.
  mOutputWidth = std::clamp(width, 1, 16384);
  mOutputHeight = std::clamp(height, 1, 16384);
}

// --- Frame -------------------------------------------------------------------

void RenderBackend::BeginFrame() {
  if (mInFrame) Log::Error("Renderer: BeginFrame called twice; the earlier frame's submissions are dropped");
  mInFrame = true;
  mCameras.clear();
  mLights.clear();
  mItems.clear();
  // The sun is an index into mLights, so it has to be reset together with that list. mEnvironment
  // is not reset and carries over until it is set again.
  mSunIndex = -1;
  mScreenBatch.Clear();
  mWorldBatch.Clear();
  mDebug.Clear();
  OnBeginFrame();
}

void RenderBackend::AddCamera(const CameraData& camera) {
  if (!mInFrame) {
    Log::Error("Renderer: AddCamera outside BeginFrame/EndFrame is ignored");
    return;
  }
  mCameras.push_back(camera);
}

void RenderBackend::AddLight(const LightData& light) {
  if (!mInFrame) {
    Log::Error("Renderer: AddLight outside BeginFrame/EndFrame is ignored");
    return;
  }
  if (mLights.size() >= cMaxFrameLights) {
    if (mLights.size() == cMaxFrameLights) Log::Error("Renderer: more than {0} lights in one frame; the rest are ignored", cMaxFrameLights);
    return;
  }
  // The first directional light is the sun; any later one is ignored by shading.
  if (light.type == LightType::Directional && mSunIndex < 0) mSunIndex = static_cast<int>(mLights.size());
  mLights.push_back(light);
}

uint32_t RenderBackend::Submit(const DrawItem& item) {
  if (!mInFrame) {
    Log::Error("Renderer: Submit outside BeginFrame/EndFrame is ignored");
    // No item list reaches this index, so WasVisible answers false for it.
    return UINT32_MAX;
  }
  mItems.push_back(item);
  return static_cast<uint32_t>(mItems.size() - 1);
}

// Fills mPrepared with a world box and triangle count per item. It must run before culling, shadow
// collection and light selection, which read those entries; items skipped here stay not drawable
// and are passed over by both the cameras and the shadow map.
void RenderBackend::PrepareItems() {
  const size_t n = mItems.size();
  mPrepared.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const DrawItem& item = mItems[i];
    PreparedItem& p = mPrepared[i];
    // resize keeps entries from the previous frame, so each one is reset before any early continue
    // can leave old values behind.
    p = PreparedItem{};
    const MeshSlot* slot = MeshSlotOf(item.mesh);
    if (!slot) continue;
    const SubMesh sub = slot->data->GetSubMesh(item.subMesh);
    if (sub.indexCount < 3) continue;
    // World box by Arvo's method: the centre moves with the matrix, each world
    // half extent is sum_j |M_ij| e_j.
    const Matrix4& m = item.model;
    const Vector3 c = slot->data->Bounds().Center();
    const Vector3 e = slot->data->Bounds().Extents();
    const Vector3 wc = Vector3(m * Vector4(c, 1.0f));
    Vector3 we;
    for (int r = 0; r < 3; ++r) {
      // m[column][row] is glm's order, so this walks one row of the matrix. A quarter turn about y
      // takes half extents (1, 2, 3) to (3, 2, 1).
      we[r] = std::fabs(m[0][r]) * e.x + std::fabs(m[1][r]) * e.y + std::fabs(m[2][r]) * e.z;
    }
    if (!Finite(wc) || !Finite(we)) continue;  // a NaN pose draws nothing rather than everywhere
    p.center = wc;
    p.extents = we;
    p.triangles = sub.indexCount / 3;
    p.drawable = true;
  }
}

// Picks the strongest point and spot lights reaching an item's box and stores their indices, best
// first. Nothing here depends on the camera, so one result serves every camera in the frame.
void RenderBackend::SelectLights(uint32_t i) {
  PreparedItem& p = mPrepared[i];
  // Masking with 31 keeps the shift within the 32-bit mask; layer 33 therefore tests as layer 1.
  const uint32_t layerBit = 1u << (mItems[i].layer & 31u);
  mLightScratch.clear();
  for (size_t l = 0; l < mLights.size(); ++l) {
    const LightData& light = mLights[l];
    if (light.type == LightType::Directional || !(light.cullingMask & layerBit)) continue;
    // Written as negated comparisons so that a NaN range or intensity is rejected as well.
    if (!(light.range > 0.0f) || !(light.intensity > 0.0f) || !Finite(light.position)) continue;
    // Squared distance from the light to the item's box; the light reaches it when below range^2.
    const Vector3 d = glm::max(glm::abs(light.position - p.center) - p.extents, Vector3(0.0f));
    const float d2 = glm::dot(d, d);
    if (d2 > light.range * light.range) continue;
    // Rank by brightness arriving at the box, intensity / (1 + d^2).
    mLightScratch.emplace_back(light.intensity * light.color.Grayscale() / (1.0f + d2), static_cast<uint16_t>(l));
  }
  const size_t keep = std::min<size_t>(mLightScratch.size(), cMaxLightsPerObject);
  // Only the kept front part needs ordering. Equal ranks fall back to the lower light index, so
  // the choice does not vary between runs.
  std::partial_sort(mLightScratch.begin(), mLightScratch.begin() + keep, mLightScratch.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
  p.lightCount = static_cast<uint8_t>(keep);
  for (size_t k = 0; k < keep; ++k) p.lights[k] = mLightScratch[k].second;
}

void RenderBackend::BuildCameraView(const CameraData& camera, CameraView& v) const {
  v.camera = &camera;
  // Uses the scene size, which RunFrameGraph must have set for this frame beforehand.
  v.viewport = ViewportPixels(camera, mSceneWidth, mSceneHeight);
  v.view = camera.View();
  v.projection = camera.Projection(v.viewport.Aspect());
  v.viewProjection = v.projection * v.view;
  v.frustum.Set(v.viewProjection);
  // The view object is reused from camera to camera. Only this flag is cleared, so
  // shadowViewProjection may hold an earlier camera's matrix and is meaningful only when hasShadow
  // is true.
  v.hasShadow = false;
}

// Builds an orthographic world-to-light matrix around the part of the view that receives shadows.
// Returns false, leaving out untouched, when the sun direction has no usable length or the slice
// is not finite. Needs a valid mSunIndex.
bool RenderBackend::FitShadow(const CameraView& v, Matrix4& out) const {
  const LightData& sun = mLights[mSunIndex];
  Vector3 dir = sun.direction;
  const float len = glm::length(dir);
  if (!(len > 1e-6f) || !std::isfinite(len)) return false;
  dir /= len;
  const CameraData& cam = *v.camera;
  // Bounding sphere of the view slice [near, min(far, shadow distance)]: the
  // sphere's size does not change as the camera turns, so the shadow texel size
  // stays constant and edges do not swim.
  const float n = std::max(cam.nearClip, 0.01f);
  // With near 0.3, far 1000 and a shadow distance of 80 the slice ends at 80; with far 50 it ends
  // at 50. The 0.1 margin keeps the slice from collapsing and the clamp bounds in order.
  const float f = std::clamp(mSettings.shadowDistance, n + 0.1f, std::max(cam.farClip, n + 0.1f));
  const float t = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const float aspect = v.viewport.Aspect();
  Vector3 corners[8];
  Vector3 centre(0.0f);
  // The bits of i choose the corner: bit 0 right or left, bit 1 top or bottom, bit 2 far or near.
  for (int i = 0; i < 8; ++i) {
    const float d = (i & 4) ? f : n;
    const Vector3 local((i & 1 ? 1.0f : -1.0f) * d * t * aspect, (i & 2 ? 1.0f : -1.0f) * d * t, d);
    corners[i] = cam.position + cam.rotation * local;
    centre += corners[i] * 0.125f;
  }
  float radius = 0.0f;
  for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // Rounding up to a sixteenth of a metre absorbs float noise that would otherwise change the
  // texel size: 50.01 becomes 50.0625.
  radius = std::ceil(radius * 16.0f) / 16.0f;
  if (!Finite(centre) || !(radius > 0.0f) || !std::isfinite(radius)) return false;

  // lookAtLH needs an up vector that is not parallel to the view direction, so a nearly vertical
  // sun uses z instead.
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
  const Matrix4 rot = glm::lookAtLH(Vector3(0.0f), dir, up);
  // Snap the centre to whole shadow texels in light space.
  const float texel = 2.0f * radius / static_cast<float>(std::max(mSettings.shadowResolution, 1));
  Vector3 lc = Vector3(rot * Vector4(centre, 1.0f));
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  const Vector3 snapped = Vector3(glm::inverse(rot) * Vector4(lc, 1.0f));
  const float back = radius + cShadowCasterReach;
  const Matrix4 view = glm::lookAtLH(snapped - dir * back, snapped, up);
  // The eye stands back behind the centre, so depth runs from the farthest caster to the far side
  // of the sphere: for radius 64, back is 164 and the range is 0 to 228.
  const Matrix4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, back + radius);
  out = proj * view;
  return true;
}

// Tests against the light's frustum, not the camera's, since an item outside the picture can still
// throw a shadow into it. Casting does not mark an item visible.
void RenderBackend::CollectShadowCasters(const CameraView& v, const Frustum& shadowFrustum) {
  mShadowCasters.clear();
  const uint32_t mask = v.camera->cullingMask;
  for (uint32_t i = 0; i < mItems.size(); ++i) {
    const PreparedItem& p = mPrepared[i];
    if (!p.drawable || !mItems[i].castShadows || !(mask & (1u << (mItems[i].layer & 31u)))) continue;
    if (mItems[i].material.alphaMode == AlphaMode::Blend) continue;
    if (shadowFrustum.Intersects(p.center, p.extents)) mShadowCasters.push_back(i);
  }
}

// Fills mDrawOrder for one camera and, on the way, marks visibility and selects lights for items
// seen for the first time this frame.
void RenderBackend::CullAndSort(const CameraView& v) {
  mSortScratch.clear();
  const CameraData& cam = *v.camera;
  const Vector3 fwd = cam.Forward();
  const float far = std::max(cam.farClip, 1e-3f);
  for (uint32_t i = 0; i < mItems.size(); ++i) {
    const PreparedItem& p = mPrepared[i];
    if (!p.drawable || !(cam.cullingMask & (1u << (mItems[i].layer & 31u)))) continue;
    if (!v.frustum.Intersects(p.center, p.extents)) continue;
    mFrameVisibility[i] = 1;
    if (!mLightsSelected[i]) {
      SelectLights(i);
      mLightsSelected[i] = 1;
    }
    // Clamped because a box can cross the frustum while its centre lies behind the camera or past
    // the far plane.
    const float depth = std::clamp(glm::dot(p.center - cam.position, fwd) / far, 0.0f, 1.0f);
    const DrawItem& item = mItems[i];
    uint64_t key;
    if (item.material.alphaMode == AlphaMode::Blend) {
      // After every opaque item, far to near so blending composes correctly.
      key = (1ull << 63) | static_cast<uint64_t>(0xFFFFFFFFu - static_cast<uint32_t>(depth * 4294967040.0f));
    } else {
      // Group by texture then mesh (fewer binds), near to far inside a group (early depth rejection).
      key = (static_cast<uint64_t>(item.material.mainTexture.index & 0xFFFFu) << 36) |
            (static_cast<uint64_t>(item.mesh.index & 0xFFFFu) << cDepthBits) |
            static_cast<uint64_t>(depth * cDepthMax);
    }
    mSortScratch.emplace_back(key, i);
  }
  // Pairs compare by key and then item index, so items with equal keys keep submission order.
  std::sort(mSortScratch.begin(), mSortScratch.end());
  mDrawOrder.clear();
  for (const auto& [key, index] : mSortScratch) mDrawOrder.push_back(index);
}

void RenderBackend::EndFrame() {
  if (!mInFrame) {
    Log::Error("Renderer: EndFrame without BeginFrame");
    return;
  }
  RunFrameGraph(mDrawing);
  mInFrame = false;
  ++mFrameCount;
}

bool RenderBackend::DrawLastFrame() {
  if (mInFrame || mFrameCount == 0) return false;
  // Rerunning the graph replaces the statistics instead of adding to them, and mFrameCount stays
  // as it is because no new frame was finished.
  if (!mLastFrameDrawn) RunFrameGraph(true);
  return true;
}

// Runs the whole frame from the submitted lists. Each count is taken outside the draw tests, so
// statistics do not depend on whether hooks run.
void RenderBackend::RunFrameGraph(bool draw) {
  mStats = FrameStats{};
  mStats.itemsSubmitted = static_cast<uint32_t>(mItems.size());
  mStats.lights = static_cast<uint32_t>(mLights.size());
  // Never below one pixel: an output width of 1 at scale 0.25 would otherwise round to 0.
  mSceneWidth = std::max(1, static_cast<int>(std::lround(mOutputWidth * mSettings.resolutionScale)));
  mSceneHeight = std::max(1, static_cast<int>(std::lround(mOutputHeight * mSettings.resolutionScale)));

  PrepareItems();
  // Cleared once per frame, not per camera, so visibility gathers over all cameras and lights are
  // selected once per item.
  mFrameVisibility.assign(mItems.size(), 0);
  mLightsSelected.assign(mItems.size(), 0);

  mCameraOrder.clear();
  // Insertion sort by depth, stable: a handful of cameras, and std::stable_sort
  // would take a temporary buffer from the heap every frame.
  for (uint32_t c = 0; c < mCameras.size(); ++c) {
    mCameraOrder.push_back(c);
    for (size_t i = mCameraOrder.size() - 1; i > 0 && mCameras[mCameraOrder[i - 1]].depth > mCameras[c].depth; --i)
      std::swap(mCameraOrder[i - 1], mCameraOrder[i]);
  }

  const bool shadowsOn = mSettings.shadowResolution > 0 && mSunIndex >= 0 && mLights[mSunIndex].castShadows;
  if (draw) BeginScene();
  CameraView view;
  for (uint32_t c : mCameraOrder) {
    BuildCameraView(mCameras[c], view);
    if (view.viewport.width <= 0 || view.viewport.height <= 0) continue;
    ++mStats.cameras;

    // The fit follows the camera's own view slice, so each camera gets its own shadow map, drawn
    // before BeginCamera.
    if (shadowsOn && FitShadow(view, view.shadowViewProjection)) {
      view.hasShadow = true;
      CollectShadowCasters(view, Frustum(view.shadowViewProjection));
      if (draw) DrawShadowMap(view, mShadowCasters);
      mStats.shadowCasters += static_cast<uint32_t>(mShadowCasters.size());
      mStats.drawCalls += static_cast<uint32_t>(mShadowCasters.size());
      for (uint32_t i : mShadowCasters) mStats.triangles += mPrepared[i].triangles;
    }

    if (draw) BeginCamera(view);
    if (view.camera->clearMode == ClearMode::Sky) {
      if (draw) DrawSky(view);
      ++mStats.drawCalls;
    }
    CullAndSort(view);
    if (draw) DrawItems(view, mDrawOrder);
    mStats.itemsDrawn += static_cast<uint32_t>(mDrawOrder.size());
    mStats.drawCalls += static_cast<uint32_t>(mDrawOrder.size());
    for (uint32_t i : mDrawOrder) mStats.triangles += mPrepared[i].triangles;

    if (!mWorldBatch.Empty()) {
      if (draw) DrawWorldBatch(view, mWorldBatch);
      // The world batch is drawn again for each camera, so its runs count once per camera.
      mStats.drawCalls += static_cast<uint32_t>(mWorldBatch.Runs().size());
    }
    if (mDebug.Enabled() && !mDebug.Lines().empty()) {
      if (draw) DrawDebugLines(view, mDebug.Lines());
      ++mStats.drawCalls;
    }
  }
  if (draw) EndScene();
  ++mStats.drawCalls;  // the scene-to-output pass
  if (!mScreenBatch.Empty()) {
    if (draw) DrawScreenBatch(mScreenBatch);
    mStats.drawCalls += static_cast<uint32_t>(mScreenBatch.Runs().size());
  }
  if (draw) FinishFrame();

  // Published only after the last camera, so WasVisible keeps answering for the previous frame
  // until this one is complete. The swap also keeps both buffers' storage for reuse.
  mVisibility.swap(mFrameVisibility);
  mStats.itemsVisible = static_cast<uint32_t>(std::count(mVisibility.begin(), mVisibility.end(), uint8_t{1}));
  mLastFrameDrawn = draw;
  if (draw) ++mFramesDrawn;
}

bool RenderBackend::ReadPixels(Image& out) {
  out = Image{};
  return false;
}

}  // namespace engine
