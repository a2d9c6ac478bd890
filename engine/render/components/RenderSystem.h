#pragma once
/*
 * The scene-component side of the renderer: one per runtime, run in the
 * frame's render phase.
 *
 * Each frame it describes the scene to its backend: the environment, every
 * enabled camera and light, every enabled mesh renderer on an active
 * object (and every terrain renderer) (one draw item per submesh with its material and overrides), lets
 * overlay subscribers (UI, world text, gizmos) fill the batches, ends the
 * frame (3D cameras by depth, then the screen batch) and presents it. Then it
 * writes each renderer's visibility back, so IsVisible() answers for the last
 * rendered frame.
 *
 * The backend is the null backend until the application hands it a GLES one.
 * Meshes and textures are registered with the backend on first use; a
 * destroyed mesh or texture asset is released from the backend at the next
 * frame. Components register themselves in their enable call and leave in
 * their disable call, in that order, so the per-frame walk touches only what
 * draws and allocates nothing in steady state.
 *
 * Particle systems and trails are stepped here, before the frame is built,
 * with the frame's delta and game time; they are drawn into the world batch
 * (blended, depth-tested, no depth writes): particles as quads facing the
 * first enabled camera, trails as ribbons of per-vertex faded quads.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Animator;
class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderEnvironment;
class TerrainRenderer;
class Texture;
class TrailRenderer;

class RenderSystem final : public RuntimeSystem {
 public:
  explicit RenderSystem(Runtime& runtime);
  ~RenderSystem() override;

  /// The runtime's render system, made (with a null backend, and the render
  /// asset loaders registered on the runtime's asset database) on first use.
  static RenderSystem& Of(Runtime& runtime);

  /// Replaces the backend (null gives a NullBackend). Every mesh and texture
  /// is registered again with the new one on its next use.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& Backend() { return *mBackend; }
  /// Window runs present every frame; tests and offscreen runs may skip it.
  void SetPresentEachFrame(bool present) { mPresent = present; }

  /// Animation phase (after the update phase): plays every registered animator.
  void OnAnimate() override;
  void OnRender() override;
  ProfileBucket Bucket() const override { return ProfileBucket::Render; }
  /// Builds and draws one frame now (the render phase calls this).
  void RenderFrame();

  // --- Resources ---
  MeshHandle HandleFor(Mesh& mesh);
  TextureHandle HandleFor(Texture& texture);
  /// The renderer's form of a material (null gives the default white material).
  void BuildMaterial(const Material* material, MaterialData& out);

  /// The environment used while no RenderEnvironment component is enabled.
  void SetDefaultEnvironment(const Environment& env) { mDefaultEnvironment = env; }

  /// Raised after the scene items are submitted, before the frame ends; fill
  /// Backend().ScreenBatch() (UI), WorldBatch() (world text) or Debug().
  Event<RenderBackend&>& Overlays() { return mOverlays; }

  /// Frames this system has rendered.
  uint64_t FramesRendered() const { return mFramesRendered; }
  const FrameStats& Stats() const { return mBackend->Stats(); }
  size_t RendererCount() const { return mRenderers.size(); }

  /// Reads the last finished frame back and writes it as PNG, drawing it
  /// first when the backend skipped its drawing (Backend().SetDrawing(false)).
  /// False (with an error naming the file) when there is no image (null
  /// backend) or the file cannot be written.
  bool SaveScreenshot(const std::string& path);

  // --- Registration (components call these from OnEnable / OnDisable) ---
  void Register(MeshRenderer& r);
  void Unregister(MeshRenderer& r);
  void Register(Camera& c);
  void Unregister(Camera& c);
  void Register(Light& l);
  void Unregister(Light& l);
  void Register(RenderEnvironment& e);
  void Unregister(RenderEnvironment& e);
  void Register(TerrainRenderer& t);
  void Unregister(TerrainRenderer& t);
  void Register(ParticleSystem& p);
  void Unregister(ParticleSystem& p);
  void Register(TrailRenderer& t);
  void Unregister(TrailRenderer& t);
  void Register(Animator& a);
  void Unregister(Animator& a);
  size_t ParticleSystemCount() const { return mParticleSystems.size(); }
  size_t TrailCount() const { return mTrails.size(); }

 private:
  void ReleaseDeadResources();
  /// Brings the renderer's resolved mesh, handle and sub-mesh count up to
  /// date; false when it has nothing to draw.
  bool Resolve(MeshRenderer& renderer);
  void SubmitRenderer(MeshRenderer& renderer);
  void StepEffects();
  void DrawEffects(RenderBackend& backend);
  TextureHandle SoftSprite();

  Runtime& mRuntime;
  std::unique_ptr<RenderBackend> mBackend;
  uint64_t mEpoch = 0;  ///< Identifies the current backend in cached handles.
  bool mPresent = true;
  Environment mDefaultEnvironment;
  Event<RenderBackend&> mOverlays;
  uint64_t mFramesRendered = 0;

  std::vector<MeshRenderer*> mRenderers;
  std::vector<Camera*> mCameras;
  std::vector<Light*> mLights;
  std::vector<RenderEnvironment*> mEnvironments;
  std::vector<TerrainRenderer*> mTerrains;
  std::vector<ParticleSystem*> mParticleSystems;
  std::vector<TrailRenderer*> mTrails;
  std::vector<Animator*> mAnimators;
  bool mAnimating = false;  ///< Animators leaving during the phase leave a null, removed after it.
  std::shared_ptr<TextureData> mSoftSpriteData;  ///< Round sprite of particles without a texture.
  TextureHandle mSoftSprite;
  uint64_t mSoftSpriteEpoch = 0;
  std::vector<std::pair<TerrainRenderer*, uint32_t>> mSubmittedTerrains;  ///< This frame's terrains and items.
  DrawItem mTerrainItem;  ///< Scratch, reused every frame.
  DrawItem mItemScratch;  ///< The item being filled for a mesh renderer.

  std::vector<std::pair<Ref<Mesh>, MeshHandle>> mMeshHandles;
  std::vector<std::pair<Ref<Texture>, TextureHandle>> mTextureHandles;
  struct Submitted {
    MeshRenderer* renderer;
    uint32_t firstItem;
    uint32_t itemCount;
  };
  std::vector<Submitted> mSubmitted;  ///< This frame's renderers and their item ranges.
};

}  // namespace engine
