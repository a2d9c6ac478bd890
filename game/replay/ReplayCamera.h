#pragma once
/*
 * The replay's cameras. While a replay is shown the live game stands still
 * (time scale 0), so everything here runs on unscaled frame time. Begin()
 * takes over the scene's main camera where it stands: the player camera rig
 * is switched off (it would otherwise follow the replayed car and read the
 * look input), the camera's local pose, field of view and near plane are
 * kept, and End() puts all of it back as it was, so the live view after the
 * replay is exactly the one before it.
 *
 * Three views of the followed car (the player's car: the game controller's
 * bound car, else the first active object tagged "Player"):
 *
 *   Chase      behind and above the car along its flattened heading; the
 *              position and the aim point follow with exponential smoothing
 *              (rates in 1/s), so a spin in a crash swings the view round
 *              instead of whipping it. A jump of the car (a rewind or a seek)
 *              places the camera at once.
 *   Trackside  stands on the nearest of the scene's authored points (objects
 *              named "Replay Camera", usually under a "Replay Cameras" group)
 *              and keeps the car in the middle of the view; it cuts to another point only once that
 *              one is nearer by the hysteresis (10 % of the current distance,
 *              at least 2 m), so two points at about the same distance never
 *              flicker. The field of view narrows with distance so the car
 *              keeps about the same size on screen:
 *                fov = 2 atan(framing / (2 d)), framing = 3 car sizes,
 *              clamped to 8..60 degrees. A scene without points gets
 *              generated ones: 35 m ahead of the car, 9 m to its right and
 *              4 m up, placed again once the car is 70 m from it.
 *   Orbit      a free orbit round the car: mouse drag (not starting on the
 *              UI), one-finger drag or the right stick turns it, the mouse
 *              wheel, a two-finger pinch or the triggers zoom (3..60 m).
 *
 * Units: m, degrees, s.
 *
 * Virtual operations: OnLateUpdate, OnDestroy.
 */
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {
class Camera;
class Runtime;
class Transform;
class SceneObject;
}  // namespace engine

namespace Rovan {

class CameraController;
class PlayerLookInput;

enum class ReplayCameraMode { Chase, Trackside, Orbit };
inline constexpr int cReplayCameraModeCount = 3;

/// "Chase", "Trackside", "Orbit".
std::string_view ReplayCameraModeName(ReplayCameraMode mode);
/// Case-insensitive "chase", "trackside" or "orbit"; false otherwise.
bool ParseReplayCameraMode(std::string_view text, ReplayCameraMode& out);

/// A camera pose and lens.
struct ReplayCameraPose {
  engine::Vector3 position{0.0f};
  engine::Quaternion rotation = engine::math::Identity();
  float fieldOfView = 60.0f;
};

/// Field of view (degrees) that frames `framing` metres at `distance` metres, clamped to 8..60.
float TracksideFieldOfView(float framing, float distance);

/// Which authored point the trackside camera stands on: the nearest, kept
/// until another is nearer by the hysteresis (see the file comment).
class TracksidePicker {
 public:
  /// Index into `points` for a car at `car`; -1 when there are no points.
  int Pick(const std::vector<engine::Vector3>& points, const engine::Vector3& car);
  int Current() const { return mCurrent; }
  void Reset() { mCurrent = -1; }

 private:
  int mCurrent = -1;
};

/// Orbit angles and distance round a target.
struct OrbitRig {
  float yaw = 0.0f;      ///< degrees round the world up axis; 0 looks along +z
  float pitch = 15.0f;   ///< degrees above the horizon, -5..80
  float distance = 9.0f; ///< m, 3..60

  void Turn(float yawDegrees, float pitchDegrees);
  /// Multiplies the distance by `factor` (below 1 comes closer).
  void Zoom(float factor);
  ReplayCameraPose Pose(const engine::Vector3& target, float fieldOfView) const;
};

class ReplayCamera : public engine::Behaviour {
 public:
  /// Name of the authored trackside points.
  static constexpr const char* cPointName = "Replay Camera";

  /// Takes over the main camera (see the file comment); false without one.
  bool Begin();
  /// Gives the camera, its rig and its lens back exactly as Begin found them.
  void End();
  bool Active() const { return mActive; }

  ReplayCameraMode Mode() const { return mMode; }
  void SetMode(ReplayCameraMode mode);
  /// Chase, Trackside, Orbit, Chase, ...
  void NextMode();

  /// The authored points found by Begin (world positions).
  const std::vector<engine::Vector3>& TracksidePoints() const { return mPoints; }
  /// The authored point in use, or -1 (a generated one, or another mode).
  int TracksideIndex() const { return mMode == ReplayCameraMode::Trackside ? mPicker.Current() : -1; }
  /// The followed car's transform (null when there is none).
  engine::Transform* Target() const;
  /// The pose given to the camera this frame.
  const ReplayCameraPose& Pose() const { return mPose; }
  const OrbitRig& Orbit() const { return mOrbit; }

  /// While set, the camera takes over whenever the runtime's replay is active
  /// and gives the camera back when it ends (`rovan --replay FILE
  /// --replay-camera MODE`); the pause panel's view calls Begin and End itself.
  void SetFollowReplays(bool follow) { mFollowReplays = follow; }
  /// Adds an object with a ReplayCamera in `mode` that follows every replay of
  /// the active scene (the command line's --replay-camera).
  static ReplayCamera& Install(engine::Runtime& runtime, ReplayCameraMode mode);

  /// Places the camera for this frame from the car's current pose; `dt`
  /// is unscaled seconds (0 places at once). Called from OnLateUpdate.
  void Follow(float dt);

  void OnLateUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }

 private:
  void FindTarget();
  void FindPoints();
  engine::Vector3 TargetCentre(float& size) const;
  void ReadOrbitInput(float dt);
  ReplayCameraPose ChasePose(const engine::Vector3& centre, float size, float dt);
  ReplayCameraPose TracksidePose(const engine::Vector3& centre, float size, float dt);
  void Snap() { mPlaced = false; }

  bool mActive = false;
  bool mFollowReplays = false;
  ReplayCameraMode mMode = ReplayCameraMode::Chase;
  engine::Ref<engine::Camera> mCamera;
  engine::Ref<engine::Transform> mTarget;
  // What Begin found, put back by End.
  engine::Vector3 mSavedLocalPosition{0.0f};
  engine::Quaternion mSavedLocalRotation = engine::math::Identity();
  float mSavedFieldOfView = 60.0f;
  float mSavedNearClip = 0.3f;
  engine::Ref<CameraController> mRig;
  bool mRigWasEnabled = false;
  engine::Ref<PlayerLookInput> mLookInput;
  bool mLookInputWasEnabled = false;

  std::vector<engine::Vector3> mPoints;
  TracksidePicker mPicker;
  bool mHaveGeneratedPoint = false;
  engine::Vector3 mGeneratedPoint{0.0f};
  OrbitRig mOrbit;
  bool mMouseDragging = false;
  bool mTouchDragging = false;
  float mPinchDistance = 0.0f;

  bool mPlaced = false;
  engine::Vector3 mLastCentre{0.0f};
  engine::Vector3 mChasePosition{0.0f};
  engine::Vector3 mAim{0.0f};
  ReplayCameraPose mPose;
};

}  // namespace Rovan
