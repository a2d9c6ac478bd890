/*
 * Drives the scene's main camera during a replay from one of three views of a followed object.
 * Begin stores the camera's state, stops its rig and looks up the target and the points; from then
 * on each late update runs Follow, which turns the target's centre into a pose through the current
 * mode and writes it to the camera, until End restores what was stored. The views share mPlaced:
 * while it is false the next pose is taken at once instead of eased from the last one, and Snap
 * clears it on a mode change or a jump.
 */
#include "game/replay/ReplayCamera.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/components/Camera.h"
#include "engine/replay/ReplaySystem.h"
#include "engine/ui/EventSystem.h"
#include "game/camera/CameraController.h"
#include "game/player/GameController.h"
#include "game/player/PlayerLookInput.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {
namespace math = engine::math;
namespace {

const engine::Vector3 cUp(0.0f, 1.0f, 0.0f);
// A car that moves further than this in one frame was moved by a rewind or a
// seek, not driven (100 m/s at 4x the 1/60 s frame is under 7 m).
constexpr float cJumpDistance = 25.0f;
// Smoothing rates, 1/s: the share of the way covered per second is 1 - e^(-rate).
constexpr float cChasePositionRate = 3.0f;
// The aim catches up faster than the position: towards a goal at rest, one second covers about 95
// % of the way for the position and 99.97 % for the aim.
constexpr float cChaseAimRate = 8.0f;
constexpr float cFovRate = 6.0f;
constexpr float cChaseFieldOfView = 60.0f;
constexpr float cOrbitFieldOfView = 55.0f;
// Generated trackside points (scenes without authored ones).
constexpr float cGeneratedAhead = 35.0f, cGeneratedSide = 9.0f, cGeneratedUp = 4.0f, cGeneratedRange = 70.0f;
// Orbit input: degrees per pixel dragged, degrees per second of full stick.
constexpr float cDragDegreesPerPixel = 0.3f;
constexpr float cStickDegreesPerSecond = 120.0f;
// Each stick axis is tested alone, and a value past the zone is used whole, not rescaled, so
// turning starts at about 23 degrees per second.
constexpr float cStickDeadZone = 0.19f;

// Share of the remaining way to cover in a step of `dt`; at rate 3 and 1/60 s it is about 0.049.
// The exponential makes two short steps towards a fixed goal cover as much as one of their total
// length, so the motion does not depend on the frame rate. A `dt` of 0 gives 1, which lands on the
// goal.
float Smooth(float rate, float dt) { return dt > 0.0f ? 1.0f - std::exp(-rate * dt) : 1.0f; }

// Heading with its vertical part removed and scaled back to unit length, so a slope does not
// shorten the distances built on it. A car pointing almost straight up or down has no usable
// heading and gets the fallback, which also avoids dividing by a length near zero.
engine::Vector3 FlatForward(const engine::Transform& t, const engine::Vector3& fallback) {
  engine::Vector3 f = t.Forward();
  f.y = 0.0f;
  const float length = math::Magnitude(f);
  return length > 1e-4f ? f / length : fallback;
}

// Without a current event system no point counts as over the UI, so a drag may start anywhere.
bool OverUi(const engine::Vector2& point) {
  engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
  return events && events->IsPointerOverUI(point);
}

}  // namespace

std::string_view ReplayCameraModeName(ReplayCameraMode mode) {
  switch (mode) {
    case ReplayCameraMode::Chase: return "Chase";
    case ReplayCameraMode::Trackside: return "Trackside";
    case ReplayCameraMode::Orbit: return "Orbit";
  }
  return "Chase";
}

// Tries the names from ReplayCameraModeName, so the spelling lives in one place. The casts need
// the modes to stay numbered from 0 without gaps and cReplayCameraModeCount to match them. `out`
// is left alone when nothing matches.
bool ParseReplayCameraMode(std::string_view text, ReplayCameraMode& out) {
  for (int i = 0; i < cReplayCameraModeCount; ++i) {
    const auto mode = static_cast<ReplayCameraMode>(i);
    const std::string_view name = ReplayCameraModeName(mode);
    // The sizes are compared first because std::equal reads as many characters of `text` as `name`
    // has.
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
          // std::tolower is undefined for negative values other than EOF, which a plain char may
          // hold, hence the casts.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      out = mode;
      return true;
    }
  }
  return false;
}

// For a 4.5 m car the framing is 13.5 m: at 35 m that gives 2 atan(13.5 / 70), about 21.8 degrees.
// Nearer than about 11.7 m the result stays at 60, and beyond about 96.5 m at 8.
float TracksideFieldOfView(float framing, float distance) {
  // Written as negated comparisons so that NaN takes this way out too.
  if (!(distance > 0.0f) || !(framing > 0.0f)) return 60.0f;
  const float fov = 2.0f * std::atan(framing / (2.0f * distance)) * 57.29578f;
  return math::Clamp(fov, 8.0f, 60.0f);
}

// Finds the nearest point first, then decides whether it is enough nearer to leave the current
// one. With the current point 40 m away the margin is 4 m, so another must be nearer than 36 m; at
// 10 m the 2 m floor applies and it must be nearer than 8 m.
int TracksidePicker::Pick(const std::vector<engine::Vector3>& points, const engine::Vector3& car) {
  if (points.empty()) {
    mCurrent = -1;
    return -1;
  }
  int nearest = 0;
  float nearestDistance = math::Distance(points[0], car);
  for (size_t i = 1; i < points.size(); ++i) {
    const float d = math::Distance(points[i], car);
    if (d < nearestDistance) {
      nearest = static_cast<int>(i);
      nearestDistance = d;
    }
  }
  // No point is held yet, or the index is past the end of this list: the nearest is taken without
  // any margin.
  if (mCurrent < 0 || mCurrent >= static_cast<int>(points.size())) {
    mCurrent = nearest;
    return mCurrent;
  }
  const float current = math::Distance(points[static_cast<size_t>(mCurrent)], car);
  const float hysteresis = std::max(2.0f, 0.1f * current);
  if (nearest != mCurrent && nearestDistance + hysteresis < current) mCurrent = nearest;
  return mCurrent;
}

// The angles are checked one by one, because a single NaN would stay in the sum through every
// later turn. Yaw wraps, so 350 plus 20 gives 10; pitch stops short of 90, where the look
// direction would be parallel to the up axis that LookRotation is given.
void OrbitRig::Turn(float yawDegrees, float pitchDegrees) {
  if (std::isfinite(yawDegrees)) yaw = math::Repeat(yaw + yawDegrees, 360.0f);
  if (std::isfinite(pitchDegrees)) pitch = math::Clamp(pitch + pitchDegrees, -5.0f, 80.0f);
}

void OrbitRig::Zoom(float factor) {
  if (std::isfinite(factor) && factor > 0.0f) distance = math::Clamp(distance * factor, 3.0f, 60.0f);
}

// With yaw 0, pitch 15 and distance 9 the look direction is about (0, -0.26, 0.97), which puts the
// camera 8.7 m behind the target along z and 2.3 m above it.
ReplayCameraPose OrbitRig::Pose(const engine::Vector3& target, float fieldOfView) const {
  const float y = yaw / 57.29578f, p = pitch / 57.29578f;
  // Looking along (sin yaw, 0, cos yaw) tilted down by the pitch: the camera
  // stands behind the target on that line.
  const engine::Vector3 look(std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p));
  ReplayCameraPose pose;
  pose.position = target - look * distance;
  pose.rotation = math::LookRotation(look, cUp);
  pose.fieldOfView = fieldOfView;
  return pose;
}

// --- the component ---------------------------------------------------------

engine::Transform* ReplayCamera::Target() const { return mTarget.Live(); }

// The old target is dropped first, so a search that finds nothing leaves it empty and Follow
// searches again on its next call. Inactive objects are passed over in both searches.
void ReplayCamera::FindTarget() {
  mTarget.Reset();
  if (const GameController* game = GameController::Instance().Live()) {
    if (CarController* car = game->PlayerCar1.Live(); car && car->Owner().ActiveInHierarchy()) {
      mTarget.Reset(&car->GetTransform());
      return;
    }
  }
  for (engine::SceneObject* o : GetRuntime().FindObjectsWithTag("Player")) {
    if (o->ActiveInHierarchy()) {
      mTarget.Reset(&o->GetTransform());
      return;
    }
  }
}

// Goes through all transforms found, so it runs once per Begin and not per frame. The positions
// are copied: a point that moves later is not followed.
void ReplayCamera::FindPoints() {
  mPoints.clear();
  for (engine::Transform* t : GetRuntime().FindObjectsOfType<engine::Transform>()) {
    if (t->Owner().Name() == cPointName) mPoints.push_back(t->Position());
  }
}

// `size` keeps its default of 4.5 m unless the vehicle reports more than 0.5 m, so the distances
// and framing built on it cannot collapse. When the target is gone the last centre is returned,
// which keeps the view where it was.
engine::Vector3 ReplayCamera::TargetCentre(float& size) const {
  size = 4.5f;
  const engine::Transform* t = mTarget.Live();
  if (!t) return mLastCentre;
  if (const auto* vehicle = t->Owner().GetComponent<VehicleController>()) {
    if (vehicle->Size() > 0.5f) size = vehicle->Size();
    return t->TransformPoint(vehicle->Bounds().Center());
  }
  return t->Position();
}

// A second call while active returns before the saving below; otherwise it would store the
// replay's pose as the live one. Without a main camera nothing has been changed yet.
bool ReplayCamera::Begin() {
  if (mActive) return true;
  engine::Runtime& rt = GetRuntime();
  engine::Camera* camera = engine::Camera::Main(rt);
  if (!camera) {
    engine::Log::Error("Replay camera: the scene has no main camera to show the replay with");
    return false;
  }
  mCamera.Reset(camera);
  engine::Transform& ct = camera->GetTransform();
  // Follow writes world poses, but the local pose is kept here, so the camera returns to its place
  // under a parent even if that parent has moved meanwhile.
  mSavedLocalPosition = ct.LocalPosition();
  mSavedLocalRotation = ct.LocalRotation();
  mSavedFieldOfView = camera->FieldOfView();
  mSavedNearClip = camera->NearClipPlane();

  // The player's camera rig stops while the replay has the camera: it would
  // follow the replayed car and turn with the look input meant for the orbit.
  mRig.Reset();
  mLookInput.Reset();
  for (CameraController* rig : rt.FindObjectsOfType<CameraController>()) {
    if (rig->MainCamera() != camera) continue;
    mRig.Reset(rig);
    // The previous state is kept, for the look input below too, so that one which was already off
    // stays off after End.
    mRigWasEnabled = rig->Enabled();
    rig->SetEnabled(false);
    if (PlayerLookInput* look = rig->UserControl.Live()) {
      mLookInput.Reset(look);
      mLookInputWasEnabled = look->Enabled();
      look->SetEnabled(false);
    }
    break;
  }
  FindTarget();
  FindPoints();
  mPicker.Reset();
  mHaveGeneratedPoint = false;
  mMouseDragging = false;
  mTouchDragging = false;
  mPinchDistance = 0.0f;
  // Follow returns at once unless this is set. SetMode comes after FindTarget because the orbit
  // takes its first yaw from the target, and it snaps, so Follow(0) places the camera straight
  // away.
  mActive = true;
  SetMode(mMode);
  Follow(0.0f);
  engine::Log::Info("Replay camera: {0} view of {1} ({2} trackside points)", ReplayCameraModeName(mMode),
                    mTarget ? mTarget.Live()->Owner().Name() : std::string("nothing"), mPoints.size());
  return true;
}

// Returns at once when not active, so a later OnDestroy after a normal end does no harm. Each
// reference is asked for a live object, as the camera or its rig may have been destroyed during
// the replay.
void ReplayCamera::End() {
  if (!mActive) return;
  mActive = false;
  if (engine::Camera* camera = mCamera.Live()) {
    camera->GetTransform().SetLocalPositionAndRotation(mSavedLocalPosition, mSavedLocalRotation);
    camera->SetFieldOfView(mSavedFieldOfView);
    camera->SetNearClipPlane(mSavedNearClip);
  }
  if (CameraController* rig = mRig.Live()) rig->SetEnabled(mRigWasEnabled);
  if (PlayerLookInput* look = mLookInput.Live()) look->SetEnabled(mLookInputWasEnabled);
  mRig.Reset();
  mLookInput.Reset();
  mCamera.Reset();
}

void ReplayCamera::OnDestroy() { End(); }

// Forgets the picked and generated points and snaps, so the new view starts as a cut and does not
// glide over from the old one. Before Begin there is no target yet: the mode is just stored, and
// Begin applies it again.
void ReplayCamera::SetMode(ReplayCameraMode mode) {
  mMode = mode;
  mPicker.Reset();
  mHaveGeneratedPoint = false;
  if (mode == ReplayCameraMode::Orbit) {
    // Start behind the car, as the chase view does.
    if (const engine::Transform* t = mTarget.Live()) {
      const engine::Vector3 f = FlatForward(*t, engine::Vector3(0.0f, 0.0f, 1.0f));
      // The argument order matches OrbitRig::Pose: a heading along +z gives 0 and along +x gives
      // 90. Pitch and distance keep their last values.
      mOrbit.yaw = std::atan2(f.x, f.z) * 57.29578f;
    }
  }
  Snap();
}

void ReplayCamera::NextMode() {
  SetMode(static_cast<ReplayCameraMode>((static_cast<int>(mMode) + 1) % cReplayCameraModeCount));
}

// Mouse, touch and gamepads are all read in the same frame and act on the same mOrbit. Drag deltas
// are already the motion of one frame and are not scaled by `dt`, unlike the stick, which gives a
// speed.
void ReplayCamera::ReadOrbitInput(float dt) {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  // Mouse: a drag that starts off the UI turns (from the frame after the
  // press: the press frame's motion came before it), the wheel zooms.
  if (!input.GetMouseButton(0)) {
    mMouseDragging = false;
  } else if (input.GetMouseButtonDown(0)) {
    // Where the press lands decides for the whole drag; passing over the UI later does not stop
    // it.
    mMouseDragging = !OverUi(input.MousePosition());
  } else if (mMouseDragging) {
    const engine::Vector2 d = input.MouseDelta();
    mOrbit.Turn(d.x * cDragDegreesPerPixel, -d.y * cDragDegreesPerPixel);
  }
  const float scroll = input.MouseScrollDelta().y;
  // One step of 1 shortens the distance to 90 %, and a step of -1 undoes it unless a limit was hit
  // in between.
  if (scroll != 0.0f) mOrbit.Zoom(std::pow(0.9f, scroll));

  // Touch: one finger that landed off the UI turns, two pinch.
  const int touches = input.TouchCount();
  if (touches == 1) {
    const engine::Touch t = input.GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) mTouchDragging = !OverUi(t.position);
    else if (mTouchDragging) mOrbit.Turn(t.deltaPosition.x * cDragDegreesPerPixel, -t.deltaPosition.y * cDragDegreesPerPixel);
    mPinchDistance = 0.0f;
  } else if (touches >= 2) {
    mTouchDragging = false;  // a second finger makes it a pinch until both lift
    const float d = math::Distance(input.GetTouch(0).position, input.GetTouch(1).position);
    // The first frame of a pinch only stores the distance, since the stored one is 0. Fingers
    // moving from 200 to 220 pixels apart give a factor of 0.91, so the camera comes closer.
    if (mPinchDistance > 1.0f && d > 1.0f) mOrbit.Zoom(mPinchDistance / d);
    mPinchDistance = d;
  } else {
    mPinchDistance = 0.0f;
  }

  // Gamepads: the right stick turns, the triggers zoom (right in, left out).
  for (int pad = 0; pad < input.GamepadCount(); ++pad) {
    float x = input.GetGamepadAxis(pad, engine::GamepadAxis::RightX);
    float y = input.GetGamepadAxis(pad, engine::GamepadAxis::RightY);
    if (std::fabs(x) < cStickDeadZone) x = 0.0f;
    if (std::fabs(y) < cStickDeadZone) y = 0.0f;
    mOrbit.Turn(x * cStickDegreesPerSecond * dt, y * cStickDegreesPerSecond * dt);
    const float zoom = input.GetGamepadAxis(pad, engine::GamepadAxis::LeftTrigger) -
                       input.GetGamepadAxis(pad, engine::GamepadAxis::RightTrigger);
    // A full left trigger held for one second triples the distance, and the right one cuts it to a
    // third, whatever the frame rate.
    if (std::fabs(zoom) > 0.05f) mOrbit.Zoom(std::pow(3.0f, zoom * dt));
  }
}

// For a 4.5 m car the camera wants to stand 10.5 m behind and about 3.1 m above the centre, aiming
// 0.68 m above it. Position and aim are smoothed separately and kept between frames.
ReplayCameraPose ReplayCamera::ChasePose(const engine::Vector3& centre, float size, float dt) {
  const engine::Transform* t = mTarget.Live();
  const engine::Vector3 forward = t ? FlatForward(*t, engine::Vector3(0.0f, 0.0f, 1.0f)) : engine::Vector3(0.0f, 0.0f, 1.0f);
  const float distance = 6.0f + size, height = 2.0f + 0.25f * size;
  const engine::Vector3 wanted = centre - forward * distance + cUp * height;
  const engine::Vector3 aim = centre + cUp * (0.15f * size);
  if (!mPlaced) {
    mChasePosition = wanted;
    mAim = aim;
  } else {
    mChasePosition = math::Lerp(mChasePosition, wanted, Smooth(cChasePositionRate, dt));
    mAim = math::Lerp(mAim, aim, Smooth(cChaseAimRate, dt));
  }
  ReplayCameraPose pose;
  pose.position = mChasePosition;
  const engine::Vector3 look = mAim - mChasePosition;
  // With the camera almost on its aim point there is no direction to look in, so the last rotation
  // stays.
  pose.rotation = math::SqrMagnitude(look) > 1e-6f ? math::LookRotation(look, cUp) : mPose.rotation;
  pose.fieldOfView = cChaseFieldOfView;
  return pose;
}

// `cut` is set when the picked point changes, which includes the first pick after a reset. Without
// authored points the index stays -1, and only a newly generated point cuts.
ReplayCameraPose ReplayCamera::TracksidePose(const engine::Vector3& centre, float size, float dt) {
  engine::Vector3 point;
  const int before = mPicker.Current();
  const int index = mPicker.Pick(mPoints, centre);
  bool cut = index != before;
  if (index >= 0) {
    point = mPoints[static_cast<size_t>(index)];
  } else {
    if (!mHaveGeneratedPoint || math::Distance(mGeneratedPoint, centre) > cGeneratedRange) {
      const engine::Transform* t = mTarget.Live();
      const engine::Vector3 f = t ? FlatForward(*t, engine::Vector3(0.0f, 0.0f, 1.0f)) : engine::Vector3(0.0f, 0.0f, 1.0f);
      const engine::Vector3 right = math::Cross(cUp, f);
      // A fresh point lies about 36 m from the centre, well inside the 70 m range, so the car can
      // drive up to it and past before the next one is placed.
      mGeneratedPoint = centre + f * cGeneratedAhead + right * cGeneratedSide + cUp * cGeneratedUp;
      mHaveGeneratedPoint = true;
      cut = true;
    }
    point = mGeneratedPoint;
  }
  const float fov = TracksideFieldOfView(3.0f * size, math::Distance(point, centre));
  // The aim stays on the car (the recorded poses are smooth already); the
  // lens eases between focal lengths, except on a cut.
  ReplayCameraPose pose;
  pose.position = point;
  const engine::Vector3 look = centre - point;
  pose.rotation = math::SqrMagnitude(look) > 1e-6f ? math::LookRotation(look, cUp) : mPose.rotation;
  pose.fieldOfView = (!mPlaced || cut) ? fov : math::Lerp(mPose.fieldOfView, fov, Smooth(cFovRate, dt));
  return pose;
}

// The order matters: the jump test needs the previous frame's centre, so mLastCentre is
// overwritten after it, and mPlaced is set only after the pose functions have read it.
void ReplayCamera::Follow(float dt) {
  if (!mActive) return;
  if (!mTarget) FindTarget();
  float size = 4.5f;
  const engine::Vector3 centre = TargetCentre(size);
  if (mPlaced && math::Distance(centre, mLastCentre) > cJumpDistance) Snap();
  mLastCentre = centre;
  switch (mMode) {
    case ReplayCameraMode::Chase: mPose = ChasePose(centre, size, dt); break;
    case ReplayCameraMode::Trackside: mPose = TracksidePose(centre, size, dt); break;
    case ReplayCameraMode::Orbit:
      ReadOrbitInput(dt);
      mPose = mOrbit.Pose(centre, cOrbitFieldOfView);
      break;
  }
  mPlaced = true;
  if (engine::Camera* camera = mCamera.Live()) {
    camera->GetTransform().SetPositionAndRotation(mPose.position, mPose.rotation);
    camera->SetFieldOfView(mPose.fieldOfView);
  }
}

// Takes nothing over yet: the first late update that finds a replay active calls Begin.
ReplayCamera& ReplayCamera::Install(engine::Runtime& runtime, ReplayCameraMode mode) {
  auto& camera = runtime.ActiveScene().CreateObject("ReplayCameraRig").AddComponent<ReplayCamera>();
  camera.SetMode(mode);
  camera.SetFollowReplays(true);
  return camera;
}

// Without mFollowReplays the owner calls Begin and End, and this only moves the camera. After an
// End here Follow is skipped, so the restored pose stands.
void ReplayCamera::OnLateUpdate() {
  if (mFollowReplays) {
    // The replay poses the scene in the animation phase, before this late update.
    const engine::ReplaySystem* replay = GetRuntime().FindSystem<engine::ReplaySystem>();
    const bool playing = replay && replay->Active();
    if (playing && !mActive) Begin();
    if (!playing && mActive) End();
  }
  if (mActive) Follow(GetTime().UnscaledDelta());
}

}  // namespace Rovan
