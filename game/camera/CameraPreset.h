#pragma once
/*
 * One view of the player's camera: a chase pose (blended between a pose for
 * small and one for large vehicles) or the driver's-eye view, with its
 * rotation, field-of-view, shake and G-force settings. A plain record in
 * CameraController::CameraPresets, authored in the rig template.
 *
 * The min and max poses come from two marker objects under the view pivot
 * (MinCameraLocalPosition, MaxCameraLocalPosition): Init() copies their local
 * poses and destroys the markers, so they never render or move with the rig.
 *
 * Units: m, degrees, m/s, 1/s.
 */
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace Rovan {

struct CameraPreset {
  std::string PresetName;
  bool IsFirstPerson = false;
  bool CheckObstacles = false;
  float LookingBackLimitAngle = 170.0f;  ///< first person: largest head turn, degrees
  float LookingBackXOffset = 0.15f;      ///< first person: sideways head shift at the largest turn, m
  engine::Ref<engine::Transform> MinCameraLocalPosition;
  engine::Ref<engine::Transform> MaxCameraLocalPosition;
  float MinTargetVehicleSize = 5.0f;   ///< m; this size and below get the min pose
  float MaxTargetVehicleSize = 40.0f;  ///< m; this size and above get the max pose
  float VelocityMultiplier = 0.0f;     ///< look-ahead (m) along the car's forward axis at 100 m/s
  bool EnableGForceOffset = false;
  float AccelerationGForceMultiplier = 20.0f;
  float BrakeGForceMultiplier = 10.0f;
  float GForceLerp = 0.01f;  ///< smoothing of the speed change per physics step, 0..1
  bool EnableRotation = false;
  bool OnlyYRotation = false;
  float MinVerticalAngle = -15.0f;
  float MaxVerticalAngle = 40.0f;
  float SetRotationSpeed = 5.0f;
  float AdditionalRotationMultiplier = 0.5f;
  float StandardFOV = 60.0f;
  float BoostFOV = 75.0f;
  float SpeedFOVOffset = 30.0f;  ///< degrees added at 100 m/s
  float ChangeFovSpeed = 5.0f;
  float SplitScreenFOVMultiplayer = 0.66f;
  bool EnableShake = true;
  engine::Vector2 ShakeCameraRadius{0.08f, 0.08f};
  float ShakeSpeed = 1.0f;
  float MinSpeedForStartShake = 15.0f;
  float MaxSpeedForMaxShake = 60.0f;

  /// Takes the marker poses and destroys the markers (see the file comment).
  void Init();
  /// The view's local position for a vehicle (plus trailer) of `targetSize` m.
  engine::Vector3 GetLocalPosition(float targetSize) const;
  engine::Quaternion GetLocalRotation(float targetSize) const;

  const engine::Vector3& GetMinLocalPosition() const { return mMinLocalPosition; }
  const engine::Vector3& GetMaxLocalPosition() const { return mMaxLocalPosition; }

  template <class B>
  static void Reflect(B& b) {
    b.Field("PresetName", &CameraPreset::PresetName);
    b.Field("IsFirstPerson", &CameraPreset::IsFirstPerson);
    b.Field("CheckObstacles", &CameraPreset::CheckObstacles);
    b.Field("LookingBackLimitAngle", &CameraPreset::LookingBackLimitAngle);
    b.Field("LookingBackXOffset", &CameraPreset::LookingBackXOffset);
    b.Field("MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition);
    b.Field("MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition);
    b.Field("MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize);
    b.Field("MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize);
    b.Field("VelocityMultiplier", &CameraPreset::VelocityMultiplier);
    b.Field("EnableGForceOffset", &CameraPreset::EnableGForceOffset);
    b.Field("AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier);
    b.Field("BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier);
    b.Field("GForceLerp", &CameraPreset::GForceLerp);
    b.Field("EnableRotation", &CameraPreset::EnableRotation);
    b.Field("OnlyYRotation", &CameraPreset::OnlyYRotation);
    b.Field("MinVerticalAngle", &CameraPreset::MinVerticalAngle);
    b.Field("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle);
    b.Field("SetRotationSpeed", &CameraPreset::SetRotationSpeed);
    b.Field("AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier);
    b.Field("StandardFOV", &CameraPreset::StandardFOV);
    b.Field("BoostFOV", &CameraPreset::BoostFOV);
    b.Field("SpeedFOVOffset", &CameraPreset::SpeedFOVOffset);
    b.Field("ChangeFovSpeed", &CameraPreset::ChangeFovSpeed);
    b.Field("SplitScreenFOVMultiplayer", &CameraPreset::SplitScreenFOVMultiplayer);
    b.Field("EnableShake", &CameraPreset::EnableShake);
    b.Field("ShakeCameraRadius", &CameraPreset::ShakeCameraRadius);
    b.Field("ShakeSpeed", &CameraPreset::ShakeSpeed);
    b.Field("MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake);
    b.Field("MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake);
  }

 private:
  float BlendFactor(float targetSize) const;

  engine::Vector3 mMinLocalPosition{0.0f};
  engine::Quaternion mMinLocalRotation = engine::math::Identity();
  engine::Vector3 mMaxLocalPosition{0.0f};
  engine::Quaternion mMaxLocalRotation = engine::math::Identity();
};

}  // namespace Rovan
