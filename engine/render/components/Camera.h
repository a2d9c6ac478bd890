#pragma once
/*
 * A camera component: renders the scene from its object's transform.
 *
 * Game code reads and writes the vertical field of view; depth order,
 * viewport rectangle, clear settings and culling mask are authored. Cameras
 * render by ascending depth, then the UI is drawn on top.
 *
 * The main camera is the first enabled camera on an active object tagged
 * "MainCamera" (scene order), or none.
 *
 * Point conversions use the camera's current pose and viewport rectangle.
 * Screen points are output pixels, x from the left and y from the bottom;
 * viewport points are normalised 0..1 over the camera's own rectangle; the z
 * of either is the distance in metres in front of the camera (along its
 * forward; negative behind it). The output size is the render system's
 * (1280 x 720 before one exists); the overloads with a size take it given.
 */
#include <span>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/render/CameraData.h"

namespace engine {

class Runtime;
class RenderSystem;

template <>
struct EnumNames<ClearMode> {
  static constexpr std::string_view cNames[] = {"Sky", "SolidColor", "DepthOnly", "Nothing"};
  static constexpr std::span<const std::string_view> names{cNames};
};

class Camera final : public Behaviour {
 public:
  static constexpr const char* cMainCameraTag = "MainCamera";

  /// The main camera of the current runtime, or null.
  static Camera* Main();
  static Camera* Main(Runtime& runtime);

  /// Vertical, degrees; clamped to [1, 179] when rendering.
  float FieldOfView() const { return mFieldOfView; }
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return mNearClip; }
  void SetNearClipPlane(float metres) { mNearClip = metres; }
  float FarClipPlane() const { return mFarClip; }
  void SetFarClipPlane(float metres) { mFarClip = metres; }
  float Depth() const { return mDepth; }
  void SetDepth(float depth) { mDepth = depth; }
  /// Normalised x, y, width, height of the output (origin bottom-left).
  const Vector4& ViewportRect() const { return mViewportRect; }
  void SetViewportRect(const Vector4& rect) { mViewportRect = rect; }
  ClearMode ClearFlags() const { return mClear; }
  void SetClearFlags(ClearMode mode) { mClear = mode; }
  const engine::Color& BackgroundColor() const { return mBackground; }
  void SetBackgroundColor(const engine::Color& c) { mBackground = c; }
  LayerMask CullingMask() const { return mCullingMask; }
  void SetCullingMask(LayerMask mask) { mCullingMask = mask; }

  /// The camera as the renderer sees it, posed by the current transform.
  CameraData ToData() const;

  // --- Point conversions ---
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToScreenPoint(const Vector3& world, int width, int height) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen, int width, int height) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// From the near plane through the point, direction away from the camera.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector3& screen, int width, int height) const;
  /// The output size the screen conversions use (pixels).
  int PixelWidth() const;
  int PixelHeight() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("FieldOfView", &Camera::mFieldOfView)
        .Field("NearClipPlane", &Camera::mNearClip)
        .Field("FarClipPlane", &Camera::mFarClip)
        .Field("Depth", &Camera::mDepth)
        .Field("ViewportRect", &Camera::mViewportRect)
        .Field("ClearFlags", &Camera::mClear)
        .Field("BackgroundColor", &Camera::mBackground)
        .Field("CullingMask", &Camera::mCullingMask);
  }

 private:
  float mFieldOfView = 60.0f;
  float mNearClip = 0.3f;
  float mFarClip = 1000.0f;
  float mDepth = 0.0f;
  Vector4 mViewportRect{0.0f, 0.0f, 1.0f, 1.0f};
  ClearMode mClear = ClearMode::Sky;
  engine::Color mBackground{0.19f, 0.3f, 0.47f, 1.0f};
  LayerMask mCullingMask = LayerMask::All();
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
