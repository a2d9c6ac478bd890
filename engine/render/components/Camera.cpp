/*
 * Finds the main camera, snapshots a camera's state for rendering, and converts points between
 * world, viewport and screen space. Conversions start from a fresh ToData() copy, so they follow
 * the current transform. Viewport coordinates are the middle step between screen and world, and z
 * carries the depth in metres along the camera's forward axis throughout. Enabling registers the
 * camera with the render system, which also supplies the output size.
 */
#include "engine/render/components/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

Camera* Camera::Main() {
  Runtime* runtime = Runtime::Current();
  return runtime ? Main(*runtime) : nullptr;
}

// Disabled cameras are skipped, so the result is the first enabled one in the order the tag search
// and component list return them, or null.
Camera* Camera::Main(Runtime& runtime) {
  for (SceneObject* o : runtime.FindObjectsWithTag(cMainCameraTag)) {
    for (Camera* c : o->GetComponents<Camera>())
      if (c->Enabled()) return c;
  }
  return nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  // The previous angle is kept. Finite values are stored as given; FromViewport limits them to
  // 1-179 degrees when it uses them.
  if (!std::isfinite(degrees)) {
    Log::Error("Camera \"{0}\": field of view rejects a non-finite value", Owner().Name());
    return;
  }
  mFieldOfView = degrees;
}

CameraData Camera::ToData() const {
  CameraData d;
  const Transform& t = GetTransform();
  d.position = t.Position();
  d.rotation = t.Rotation();
  d.fieldOfView = mFieldOfView;
  d.nearClip = mNearClip;
  d.farClip = mFarClip;
  d.viewportRect = mViewportRect;
  d.clearMode = mClear;
  d.backgroundColor = mBackground;
  d.depth = mDepth;
  d.cullingMask = mCullingMask.bits;
  return d;
}

// --- Point conversions ----------------------------------------------------------

namespace {
// Uses the shape of the camera's own viewport rectangle, not of the whole output. Sizes are raised
// to at least 1 so a zero-sized output still gives a rectangle to measure.
float Aspect(const CameraData& d, int width, int height) {
  return ViewportPixels(d, std::max(width, 1), std::max(height, 1)).Aspect();
}

Vector3 ToViewport(const CameraData& d, float aspect, const Vector3& world) {
  const Vector4 clip = d.ViewProjection(aspect) * Vector4(world, 1.0f);
  // Depth is measured along the forward axis rather than taken from clip z, so it is negative
  // behind the camera and can be fed straight back into FromViewport.
  const float depth = glm::dot(world - d.position, d.Forward());
  // Points on the camera plane (w = 0) have no projection; they land on the centre.
  const float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depth);
}

Vector3 FromViewport(const CameraData& d, float aspect, const Vector3& v) {
  // Camera space looks along +z with x right and y up; at depth z the view
  // spans +-z tan(fov / 2) vertically and aspect times that horizontally.
  const float tanHalf = std::tan(glm::radians(math::Clamp(d.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  // With a 90 degree field of view (tanHalf = 1) and aspect 2, viewport point (1, 0.5, 10) becomes
  // local (20, 0, 10).
  const Vector3 local((v.x * 2.0f - 1.0f) * tanHalf * aspect * v.z, (v.y * 2.0f - 1.0f) * tanHalf * v.z, v.z);
  return d.position + d.rotation * local;
}

Vector3 ScreenToViewport(const PixelRect& r, const Vector3& screen) {
  return Vector3((screen.x - static_cast<float>(r.x)) / static_cast<float>(std::max(r.width, 1)),
                 (screen.y - static_cast<float>(r.y)) / static_cast<float>(std::max(r.height, 1)), screen.z);
}
}  // namespace

int Camera::PixelWidth() const {
  // mSystem is set only between OnEnable and OnDisable, so a disabled camera looks the system up.
  // With none present, the fallback matches the backend's default output size.
  RenderSystem* s = mSystem ? mSystem : GetRuntime().FindSystem<RenderSystem>();
  return s ? s->Backend().OutputWidth() : 1280;
}

int Camera::PixelHeight() const {
  RenderSystem* s = mSystem ? mSystem : GetRuntime().FindSystem<RenderSystem>();
  return s ? s->Backend().OutputHeight() : 720;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const CameraData d = ToData();
  return ToViewport(d, Aspect(d, PixelWidth(), PixelHeight()), world);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const CameraData d = ToData();
  return FromViewport(d, Aspect(d, PixelWidth(), PixelHeight()), v);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return WorldToScreenPoint(world, PixelWidth(), PixelHeight());
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int width, int height) const {
  const CameraData d = ToData();
  const PixelRect r = ViewportPixels(d, std::max(width, 1), std::max(height, 1));
  const Vector3 v = ToViewport(d, r.Aspect(), world);
  // The viewport rectangle's origin is added, so results are output pixels even for a camera
  // covering part of the screen. ScreenToViewport undoes this.
  return Vector3(static_cast<float>(r.x) + v.x * static_cast<float>(r.width),
                 static_cast<float>(r.y) + v.y * static_cast<float>(r.height), v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen, int width, int height) const {
  return ScreenToViewport(ViewportPixels(ToData(), std::max(width, 1), std::max(height, 1)), screen);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const CameraData d = ToData();
  const PixelRect r = ViewportPixels(d, std::max(PixelWidth(), 1), std::max(PixelHeight(), 1));
  return FromViewport(d, r.Aspect(), ScreenToViewport(r, screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const CameraData d = ToData();
  const float aspect = Aspect(d, PixelWidth(), PixelHeight());
  // The ray starts on the near plane, not at the camera. The floor on the depth matters because at
  // depth 0 FromViewport returns the camera position itself, leaving no direction to normalise.
  const Vector3 nearPoint = FromViewport(d, aspect, Vector3(v.x, v.y, std::max(mNearClip, 1e-4f)));
  const Vector3 dir = nearPoint - d.position;
  const float length = glm::length(dir);
  return Ray{nearPoint, length > 0.0f ? dir / length : d.Forward()};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ScreenPointToRay(screen, PixelWidth(), PixelHeight());
}

Ray Camera::ScreenPointToRay(const Vector3& screen, int width, int height) const {
  const CameraData d = ToData();
  const PixelRect r = ViewportPixels(d, std::max(width, 1), std::max(height, 1));
  const Vector3 v = ScreenToViewport(r, screen);
  // Only x and y of the screen point are used; its z has no effect on the ray.
  const Vector3 nearPoint = FromViewport(d, r.Aspect(), Vector3(v.x, v.y, std::max(mNearClip, 1e-4f)));
  const Vector3 dir = nearPoint - d.position;
  const float length = glm::length(dir);
  return Ray{nearPoint, length > 0.0f ? dir / length : d.Forward()};
}

void Camera::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void Camera::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  // Cleared so that later size queries look the system up again instead of using a stale pointer.
  mSystem = nullptr;
}

}  // namespace engine
