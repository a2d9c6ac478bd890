#pragma once
/*
 * The player's camera, a member of the player rig. Bound to a car it finds
 * (or creates) the scene's main camera, hangs it under its view pivot and,
 * every late update, follows the car: root at the car's target point and
 * turned with it, manual look from the input's ViewDelta with a hold timer,
 * automatic look into slides and backwards while reversing, pull-in in front
 * of static obstacles, field of view from speed and boost, the G-force push
 * and a speed shake. The fixed step measures the speed change for the push.
 *
 * Rig arrangement: this object is the root; HorizontalRotation (yaw pivot) >
 * VerticalRotation (pitch pivot) > CameraViewTransform (carries the preset's
 * local pose) > the main camera at zero local offset. CameraShakeTransform
 * receives the shake offset (the main camera's own transform when unset).
 *
 * Presets switch with the input's change-view command (SetNextCamera), with a
 * soft glide between poses; the active index persists under "CameraIndex"
 * followed by PlayerIndex ("CameraIndex0"). A stored index outside the preset
 * list (presets removed from the rig since it was saved, or a hand-edited
 * file) is wrapped into range with a floored modulo, so -1 is the last preset
 * and count is the first; a first-person preset then still skips itself on a
 * car without a seat.
 *
 * A vehicle is followed only when it is a CarController; gear, boost,
 * throttle and the trailer event come from it. Tests may install an
 * ICameraCarSource instead (CameraCarState.h). The target size is the car's
 * Size plus its coupled trailer's, so the chase views pull back while towing.
 *
 * The pivots use unscaled frame time so look-around keeps its pace in slow
 * motion; everything else follows the game's time scale.
 *
 * Virtual operations: the InitializePlayer slots (OnStart, Initialize,
 * Uninitialize), then OnCreate, OnFixedStep, OnLateUpdate, OnDestroy.
 */
#include <array>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/camera/CameraCarState.h"
#include "game/camera/CameraPreset.h"
#include "game/player/InitializePlayer.h"
#include "game/player/PlayerLookInput.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Rovan {

class CameraController : public InitializePlayer {
 public:
  /// Near clip plane from the driver's seat (m). The headliner is 20-30 cm
  /// above the eye, so the usual 0.3 m plane cuts the roof away overhead and
  /// the driver sees sky through it; the other views keep the camera's own.
  static constexpr float cFirstPersonNearClip = 0.08f;
  /// Process-wide; null goes back to reading CarController. Must outlive the cameras.
  static void SetCarSource(const ICameraCarSource* source);

  void OnStart() override;
  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void OnCreate() override;
  void OnFixedStep() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

  /// Next preset (wrapping), stored, soft glide to it.
  void SetNextCamera();
  void SoftMoveCamera() { SoftMoveCamera(true); }
  void SoftMoveCamera(bool needCheckObstacles);
  /// After the vehicle was reset: root to the target point at once.
  void OnResetCar();

  /// The point the root sits on, computed once per frame (see the file comment).
  engine::Vector3 TargetPoint();
  /// True when an obstacle moved the view this frame.
  bool CheckObstacles();
  void ApplyGForce();
  void UpdateEffects();

  const CameraPreset* ActivePreset() const { return mActivePreset; }
  int ActivePresetIndex() const { return mActivePresetIndex; }
  engine::Camera* MainCamera() const { return mMainCamera.Live(); }
  bool SoftMoveRunning() const { return static_cast<bool>(mSoftMove); }
  float TargetHorizontalRotation() const { return mTargetHorizontalRotation; }
  float TargetVerticalRotation() const { return mTargetVerticalRotation; }
  float TimerAfterMouseMove() const { return mTimerAfterMouseMove; }
  float CarSpeedDelta() const { return mCarSpeedDelta; }
  /// Car size plus trailer size, m; 0 without a bound car.
  float TargetSize() const;

  template <class B>
  static void Reflect(B& b) {
    InitializePlayer::Reflect(b);
    b.Field("UserControl", &CameraController::UserControl);
    b.Field("CameraPresets", &CameraController::CameraPresets);
    b.Field("HorizontalRotation", &CameraController::HorizontalRotation);
    b.Field("VerticalRotation", &CameraController::VerticalRotation);
    b.Field("CameraViewTransform", &CameraController::CameraViewTransform);
    b.Field("CameraShakeTransform", &CameraController::CameraShakeTransform);
    b.Field("MainCamera", &CameraController::mMainCamera);
    b.Field("ChangeCameraSpeed", &CameraController::ChangeCameraSpeed);
    b.Field("DellayAfterMouseMove", &CameraController::DellayAfterMouseMove);
    b.Field("ObstacleMask", &CameraController::ObstacleMask);
    b.Field("DistanceToObstacle", &CameraController::DistanceToObstacle);
    b.Field("CameraRectSize", &CameraController::CameraRectSize);
    b.Field("CameraRectPosP1", &CameraController::CameraRectPosP1);
    b.Field("CameraRectPosP2", &CameraController::CameraRectPosP2);
    b.Field("PlayerIndex", &CameraController::PlayerIndex);
  }

  engine::Ref<PlayerLookInput> UserControl;
  std::vector<CameraPreset> CameraPresets;
  engine::Ref<engine::Transform> HorizontalRotation;
  engine::Ref<engine::Transform> VerticalRotation;
  engine::Ref<engine::Transform> CameraViewTransform;
  engine::Ref<engine::Transform> CameraShakeTransform;
  float ChangeCameraSpeed = 5.0f;     ///< 1/s
  float DellayAfterMouseMove = 5.0f;  ///< s of driving above 1 m/s
  engine::LayerMask ObstacleMask{0};
  float DistanceToObstacle = 0.1f;    ///< m
  // Split-screen viewports; split screen never becomes active.
  engine::Vector2 CameraRectSize{1.0f, 0.5f};
  engine::Vector2 CameraRectPosP1{0.0f, 0.5f};
  engine::Vector2 CameraRectPosP2{0.0f, 0.0f};
  int PlayerIndex = 0;

 private:
  bool IsCarBound() const;
  CameraCarState CarState() const;
  engine::Event<>* TrailerEvent(VehicleController& vehicle) const;
  void UpdateActiveCamera(bool fastCameraRotation);
  void StoreIndex() const;
  int StoredIndex() const;
  engine::Sequence SoftMoveRoutine(bool needCheckObstacles);
  engine::Sequence AttachRoutine();
  void FindMainCamera();
  void UnsubscribeCar();
  void UpdateLookTargets(const CameraCarState& car, float hv);
  engine::Quaternion RootRotationTarget(float hv) const;
  void UpdatePivots();

  engine::Ref<engine::Camera> mMainCamera;
  engine::Ref<VehicleController> mSubscribedVehicle;
  engine::Event<>* mSubscribedTrailerEvent = nullptr;

  int mActivePresetIndex = -1;
  uint64_t mCurrentFrame = 0;
  float mTimerAfterMouseMove = 0.0f;
  float mTargetHorizontalRotation = 0.0f;
  float mLimitedHorizontalRotation = 0.0f;
  float mTargetVerticalRotation = 0.0f;
  engine::SequenceHandle mSoftMove;
  float mCarSpeedDelta = 0.0f;
  float mPrevCarSpeed = 0.0f;
  float mPreInitializedFOV = 0.0f;
  bool mHasPreInitializedFOV = false;
  float mPreInitializedNearClip = 0.0f;  ///< saved with the FOV, put back with it
  int mSkippedPresets = 0;  ///< depth of first-person skips in progress
  engine::Vector3 mTargetPoint{0.0f};
  const CameraPreset* mActivePreset = nullptr;
  engine::Vector3 mLocalCameraPos{0.0f};
  engine::Vector3 mTargetShakeCameraPos{0.0f};
  float mRayDistance = 0.0f;
  engine::RaycastHit mHit;
  std::array<engine::RaycastHit, 4> mHits{};
  bool mManualRotation = false;
};

}  // namespace Rovan
