/*
 * Captures the poses of two authored markers once, then blends between them by vehicle size on
 * each query. Init() has to run before the getters, which read only the stored poses; until then
 * these are zero and identity. Both getters share BlendFactor, so position and rotation change in
 * step.
 */
#include "game/camera/CameraPreset.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Rovan {
namespace {

// Destroys the marker's owning object, not just its transform. Without a live marker or a current
// runtime it does nothing.
void DestroyMarker(engine::Ref<engine::Transform>& marker) {
  if (engine::Transform* t = marker.Live()) {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->Destroy(t->Owner());
  }
}

}  // namespace

void CameraPreset::Init() {
  if (IsFirstPerson) {
    DestroyMarker(MinCameraLocalPosition);
    DestroyMarker(MaxCameraLocalPosition);
    return;
  }
  if (engine::Transform* min = MinCameraLocalPosition.Live()) {
    mMinLocalPosition = min->LocalPosition();
    mMinLocalRotation = min->LocalRotation();
    DestroyMarker(MinCameraLocalPosition);
  }
  if (engine::Transform* max = MaxCameraLocalPosition.Live()) {
    mMaxLocalPosition = max->LocalPosition();
    mMaxLocalRotation = max->LocalRotation();
    DestroyMarker(MaxCameraLocalPosition);
  } else {
    // Without a max marker the min pose serves every size, so one marker is enough for a fixed
    // view.
    mMaxLocalPosition = mMinLocalPosition;
    mMaxLocalRotation = mMinLocalRotation;
  }
}

float CameraPreset::BlendFactor(float targetSize) const {
  // Sizes outside [min, max] take the nearer pose; equal sizes (a degenerate
  // authoring) take the min pose rather than dividing by zero.
  const float s = engine::math::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
  const float range = MaxTargetVehicleSize - MinTargetVehicleSize;
  // With limits 5 and 40, a 12 m target gives (12 - 5) / 35 = 0.2.
  return range > 0.0f ? engine::math::Clamp01((s - MinTargetVehicleSize) / range) : 0.0f;
}

engine::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
  if (IsFirstPerson) return engine::Vector3(0.0f);
  return mMinLocalPosition + (mMaxLocalPosition - mMinLocalPosition) * BlendFactor(targetSize);
}

engine::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
  if (IsFirstPerson) return engine::math::Identity();
  return engine::math::Lerp(mMinLocalRotation, mMaxLocalRotation, BlendFactor(targetSize));
}

}  // namespace Rovan
