#pragma once
/*
 * The renderer interface: resources, one frame described by plain data, and
 * what came out of it (visibility, statistics, pixels).
 *
 * Callers (the scene-component layer, tests, benchmarks, tools) run:
 *
 *   BeginFrame();
 *   SetEnvironment(...); AddCamera(...); AddLight(...);
 *   Submit(item) for every mesh draw;            // returns the item's index
 *   ScreenBatch()/WorldBatch()/Debug() for UI, text and gizmos;
 *   EndFrame();                                  // cull, sort, draw
 *   Present();                                   // show it (window runs)
 *
 * The frame graph (per camera by depth: shadow map, sky, opaque items, blended
 * items back to front, world batch, debug lines; then the screen batch) lives
 * here, so culling, sorting, light selection and statistics are identical on
 * every backend. Backends implement the drawing hooks: Gles3Backend issues GL
 * calls, NullBackend does nothing and is what headless tests run. With
 * drawing off (SetDrawing) a backend skips its hooks for a frame and can draw
 * that frame afterwards (DrawLastFrame), when it is captured.
 *
 * Visibility of item i (its submission index) is "some camera's frustum held
 * its world box in the last finished frame"; nothing is visible before the
 * first EndFrame.
 */
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/CameraData.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshData.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextureData.h"

namespace engine {

/// Point and spot lights one object is lit by, at most.
inline constexpr int cMaxLightsPerObject = 8;

/// An item after per-frame preparation.
struct PreparedItem {
  Vector3 center{0.0f};   ///< World box centre (m).
  Vector3 extents{0.0f};  ///< World box half size (m).
  uint32_t triangles = 0;
  bool drawable = false;  ///< Live, valid mesh with a non-empty submesh.
  uint8_t lightCount = 0;
  std::array<uint16_t, cMaxLightsPerObject> lights{};  ///< Indices into the frame's lights.
};

/// What a drawing hook needs to know about the camera being rendered.
struct CameraView {
  const CameraData* camera = nullptr;
  PixelRect viewport;  ///< In scene-target pixels (after the resolution scale).
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  Matrix4 viewProjection{1.0f};
  Frustum frustum;
  bool hasShadow = false;
  Matrix4 shadowViewProjection{1.0f};  ///< World to the sun's clip space.
};

class RenderBackend {
 public:
  RenderBackend();
  virtual ~RenderBackend();
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;

  virtual const char* Name() const = 0;

  // --- Resources ---
  /// Shares the data; the backend uploads it before its first draw and again
  /// whenever its Version() changes. Null data gives an invalid handle.
  MeshHandle CreateMesh(std::shared_ptr<const MeshData> data);
  void DestroyMesh(MeshHandle mesh);
  /// Null for a stale or invalid handle.
  const MeshData* GetMesh(MeshHandle mesh) const;
  TextureHandle CreateTexture(std::shared_ptr<const TextureData> data);
  void DestroyTexture(TextureHandle texture);
  const TextureData* GetTexture(TextureHandle texture) const;

  // --- Settings and output ---
  /// Clamps out-of-range values (documented on RenderSettings) and applies them from the next frame.
  void SetSettings(const RenderSettings& settings);
  const RenderSettings& Settings() const { return mSettings; }
  /// Output size in pixels. Window backends follow their window; others keep what is set here.
  virtual void SetOutputSize(int width, int height);
  int OutputWidth() const { return mOutputWidth; }
  int OutputHeight() const { return mOutputHeight; }

  // --- Frame ---
  void BeginFrame();
  void SetEnvironment(const Environment& environment) { mEnvironment = environment; }
  void AddCamera(const CameraData& camera);
  void AddLight(const LightData& light);
  /// Returns the item's index for this frame's visibility.
  uint32_t Submit(const DrawItem& item);
  QuadBatch& ScreenBatch() { return mScreenBatch; }
  QuadBatch& WorldBatch() { return mWorldBatch; }
  DebugDraw& Debug() { return mDebug; }
  void EndFrame();
  virtual void Present() {}

  /// Off: EndFrame still runs the whole frame graph (culling, sorting, light
  /// and shadow-caster selection, statistics, visibility) but calls none of the
  /// drawing hooks, exactly as the null backend does. Offscreen runs draw only
  /// the frames they capture this way. On by default.
  void SetDrawing(bool draw) { mDrawing = draw; }
  bool Drawing() const { return mDrawing; }
  /// True when the last finished frame went through the drawing hooks.
  bool LastFrameDrawn() const { return mLastFrameDrawn; }
  /// Draws the last finished frame if it was not drawn: runs its frame graph
  /// again, with the hooks, from what it was given (kept until the next
  /// BeginFrame), so the picture is the one drawing it in EndFrame would have
  /// made and the visibility and statistics come out the same. False when no
  /// frame has finished or one is being built.
  bool DrawLastFrame();
  /// Frames that went through the drawing hooks (each redrawn frame counts once).
  uint64_t FramesDrawn() const { return mFramesDrawn; }

  /// The last finished frame as shown on screen. False (and an empty image)
  /// when nothing was drawn, as on the null backend.
  virtual bool ReadPixels(Image& out);

  // --- Results of the last finished frame ---
  bool WasVisible(uint32_t itemIndex) const {
    return itemIndex < mVisibility.size() && mVisibility[itemIndex] != 0;
  }
  std::span<const uint8_t> Visibility() const { return mVisibility; }
  const FrameStats& Stats() const { return mStats; }
  uint64_t FrameCount() const { return mFrameCount; }

 protected:
  struct MeshSlot {
    std::shared_ptr<const MeshData> data;
    uint32_t generation = 0;
  };
  struct TextureSlot {
    std::shared_ptr<const TextureData> data;
    uint32_t generation = 0;
  };

  // Drawing hooks, called from EndFrame in frame-graph order.
  virtual void OnBeginFrame() {}
  virtual void OnMeshDestroyed(uint32_t /*slot*/) {}
  virtual void OnTextureDestroyed(uint32_t /*slot*/) {}
  virtual void BeginScene() {}
  virtual void BeginCamera(const CameraView&) {}
  virtual void DrawShadowMap(const CameraView&, std::span<const uint32_t> /*casters*/) {}
  virtual void DrawSky(const CameraView&) {}
  virtual void DrawItems(const CameraView&, std::span<const uint32_t> /*order*/) {}
  virtual void DrawWorldBatch(const CameraView&, const QuadBatch&) {}
  virtual void DrawDebugLines(const CameraView&, std::span<const DebugLine>) {}
  virtual void EndScene() {}
  virtual void DrawScreenBatch(const QuadBatch&) {}
  virtual void FinishFrame() {}

  const MeshSlot* MeshSlotOf(MeshHandle h) const;
  const TextureSlot* TextureSlotOf(TextureHandle h) const;
  std::span<const MeshSlot> MeshSlots() const { return mMeshes; }
  std::span<const TextureSlot> TextureSlots() const { return mTextures; }

  std::span<const DrawItem> Items() const { return mItems; }
  std::span<const PreparedItem> Prepared() const { return mPrepared; }
  std::span<const LightData> Lights() const { return mLights; }
  /// Index of the sun (first directional light) in Lights(), or -1.
  int SunIndex() const { return mSunIndex; }
  const Environment& Env() const { return mEnvironment; }
  /// Scene target size: output size times the resolution scale.
  int SceneWidth() const { return mSceneWidth; }
  int SceneHeight() const { return mSceneHeight; }
  FrameStats& MutableStats() { return mStats; }

 private:
  void RunFrameGraph(bool draw);
  void PrepareItems();
  void SelectLights(uint32_t itemIndex);
  void BuildCameraView(const CameraData& camera, CameraView& out) const;
  void CullAndSort(const CameraView& view);
  void CollectShadowCasters(const CameraView& view, const Frustum& shadowFrustum);
  bool FitShadow(const CameraView& view, Matrix4& outViewProjection) const;

  std::vector<MeshSlot> mMeshes;
  std::vector<TextureSlot> mTextures;
  std::vector<uint32_t> mFreeMeshes;
  std::vector<uint32_t> mFreeTextures;

  RenderSettings mSettings;
  int mOutputWidth = 1280;
  int mOutputHeight = 720;
  int mSceneWidth = 1280;
  int mSceneHeight = 720;

  bool mInFrame = false;
  Environment mEnvironment;
  std::vector<CameraData> mCameras;
  std::vector<uint32_t> mCameraOrder;
  std::vector<LightData> mLights;
  int mSunIndex = -1;
  std::vector<DrawItem> mItems;
  std::vector<PreparedItem> mPrepared;
  std::vector<uint8_t> mFrameVisibility;  ///< Being built this frame.
  std::vector<uint8_t> mLightsSelected;
  std::vector<uint8_t> mVisibility;       ///< Last finished frame.
  std::vector<std::pair<uint64_t, uint32_t>> mSortScratch;  ///< (sort key, item index).
  std::vector<uint32_t> mDrawOrder;
  std::vector<uint32_t> mShadowCasters;
  std::vector<std::pair<float, uint16_t>> mLightScratch;
  QuadBatch mScreenBatch;
  QuadBatch mWorldBatch;
  DebugDraw mDebug;
  FrameStats mStats;
  uint64_t mFrameCount = 0;
  uint64_t mFramesDrawn = 0;
  bool mDrawing = true;
  bool mLastFrameDrawn = false;
};

}  // namespace engine
