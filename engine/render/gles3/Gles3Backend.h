#pragma once
/*
 * The OpenGL ES 3.0 renderer.
 *
 * Created by the application (or a test) on a current GraphicsContext and
 * driven through the RenderBackend interface. Forward shading in linear light
 * into an sRGB scene target (multisampled when the settings ask, sized by the
 * resolution scale), a depth shadow map for the sun with 3x3 PCF, then the
 * scene is copied to an 8-bit output target, sRGB-encoded, with the UI drawn
 * on top at full resolution. The output target is what Present() shows and
 * ReadPixels() returns, so screenshots work on every kind of context.
 */
#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

class GraphicsContext;

class Gles3Backend final : public RenderBackend {
 public:
  /// The context must be current and outlive the backend.
  explicit Gles3Backend(GraphicsContext& context);
  ~Gles3Backend() override;

  const char* Name() const override { return "gles3"; }
  /// False when a shader failed to build; frames then draw nothing.
  bool IsReady() const;

  /// Honoured for surfaceless contexts; window and pbuffer sizes come from the context.
  void SetOutputSize(int width, int height) override;
  void Present() override;
  bool ReadPixels(Image& out) override;

 private:
  struct Impl;

  void OnBeginFrame() override;
  void OnMeshDestroyed(uint32_t slot) override;
  void OnTextureDestroyed(uint32_t slot) override;
  void BeginScene() override;
  void BeginCamera(const CameraView& view) override;
  void DrawShadowMap(const CameraView& view, std::span<const uint32_t> casters) override;
  void DrawSky(const CameraView& view) override;
  void DrawItems(const CameraView& view, std::span<const uint32_t> order) override;
  void DrawWorldBatch(const CameraView& view, const QuadBatch& batch) override;
  void DrawDebugLines(const CameraView& view, std::span<const DebugLine> lines) override;
  void EndScene() override;
  void DrawScreenBatch(const QuadBatch& batch) override;
  void FinishFrame() override;

  bool EnsureMesh(uint32_t slot);
  unsigned int EnsureTexture(TextureHandle handle);
  void EnsureTargets();
  void DrawBatch(const QuadBatch& batch, const Matrix4& viewProjection, bool encodeSrgb);

  GraphicsContext& mContext;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
