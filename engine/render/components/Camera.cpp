#include "engine/render/components/Camera.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

Camera* Camera::Main() {
  Runtime* runtime = Runtime::Current();
  return runtime ? Main(*runtime) : nullptr;
}

Camera* Camera::Main(Runtime& runtime) {
  for (SceneObject* o : runtime.FindObjectsWithTag(cMainCameraTag)) {
    for (Camera* c : o->GetComponents<Camera>())
      if (c->Enabled()) return c;
  }
  return nullptr;
}

void Camera::SetFieldOfView(float degrees) {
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

void Camera::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void Camera::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

}  // namespace engine
