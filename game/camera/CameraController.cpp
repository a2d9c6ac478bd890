/*
 * Ties a camera rig to a car and switches it between view presets. Initialize subscribes to the
 * car, takes the main camera and applies the player's stored preset; Uninitialize undoes the
 * subscriptions and gives the camera back. A preset is either applied at once by
 * UpdateActiveCamera(true) or approached over several frames by SoftMoveRoutine. Both paths write
 * the same view transform, local camera position and ray distance, so a new glide first stops the
 * running one.
 */
#include "game/camera/CameraController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/components/Camera.h"
#include "game/player/MainCamera.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/TrailerController.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {
namespace {

// Shared by every CameraController and not owned: an installed source must stay alive until it is
// replaced or set to null.
const ICameraCarSource* sCarSource = nullptr;

std::string PrefsKey(int playerIndex) { return "CameraIndex" + std::to_string(playerIndex); }

}  // namespace

void CameraController::SetCarSource(const ICameraCarSource* source) { sCarSource = source; }

bool CameraController::IsCarBound() const {
  const VehicleController* v = Vehicle();
  if (!v) return false;
  // An installed source decides alone; the type of the vehicle is then not looked at.
  return sCarSource ? sCarSource->IsCar(*v) : dynamic_cast<const CarController*>(v) != nullptr;
}

CameraCarState CameraController::CarState() const {
  CameraCarState state;
  // Anything but a car reads as the defaults: first gear, no boost, no trailer.
  if (!IsCarBound()) return state;
  if (sCarSource) {
    sCarSource->Read(*Vehicle(), state);
  } else if (const auto* car = dynamic_cast<const CarController*>(Vehicle())) {
    state.CurrentGear = car->CurrentGear();
    state.InBoost = car->InBoost();
    state.CurrentAcceleration = car->CurrentAcceleration();
    if (const TrailerController* trailer = car->ConnectedTrailer()) state.TrailerSize = trailer->Size();
  }
  return state;
}

engine::Event<>* CameraController::TrailerEvent(VehicleController& vehicle) const {
  if (sCarSource) return sCarSource->OnConnectTrailer(vehicle);
  auto* car = dynamic_cast<CarController*>(&vehicle);
  return car ? &car->OnConnectTrailer : nullptr;
}

float CameraController::TargetSize() const {
  if (!IsCarBound()) return 0.0f;
  // Read afresh on each call, so a connected trailer counts at once: a car of 5 with a trailer of
  // 8 gives 13.
  return Vehicle()->Size() + CarState().TrailerSize;
}

// --- lifecycle --------------------------------------------------------------

void CameraController::OnCreate() {
  // Presets are initialised before one is applied. The player's stored choice is read later, in
  // Initialize.
  for (CameraPreset& preset : CameraPresets) preset.Init();
  mActivePresetIndex = 0;
  UpdateActiveCamera(true);
}

void CameraController::OnStart() {
  InitializePlayer::OnStart();
  if (PlayerLookInput* input = UserControl.Live()) input->OnChangeViewAction.Add(this, &CameraController::SetNextCamera);
}

void CameraController::OnDestroy() {
  if (PlayerLookInput* input = UserControl.Live()) input->OnChangeViewAction.RemoveAll(this);
  UnsubscribeCar();
}

void CameraController::UnsubscribeCar() {
  // The trailer event is a raw pointer obtained from the vehicle, so it is touched only while that
  // vehicle is alive.
  if (VehicleController* v = mSubscribedVehicle.Live()) {
    v->AfterResetVehicleAction.RemoveAll(this);
    if (mSubscribedTrailerEvent) mSubscribedTrailerEvent->RemoveAll(this);
  }
  mSubscribedVehicle.Reset();
  mSubscribedTrailerEvent = nullptr;
}

bool CameraController::Initialize(VehicleController* vehicle) {
  // Comes first so that binding again neither doubles the handlers nor leaves any on the previous
  // car.
  UnsubscribeCar();
  const bool initialized = InitializePlayer::Initialize(vehicle);
  if (!initialized || !IsCarBound()) return initialized;
  VehicleController& car = *Vehicle();

  mCurrentFrame = 0;
  mSubscribedVehicle.Reset(&car);
  car.AfterResetVehicleAction.Add(this, &CameraController::OnResetCar);
  mSubscribedTrailerEvent = TrailerEvent(car);
  if (mSubscribedTrailerEvent) {
    // A trailer changes TargetSize, and with it the preset's position, hence the glide. Passing
    // this as the key lets RemoveAll(this) find the lambda.
    mSubscribedTrailerEvent->Add([this] { SoftMoveCamera(true); }, this);
  }

  mTargetHorizontalRotation = 0.0f;
  mTargetVerticalRotation = 0.0f;
  if (engine::Transform* h = HorizontalRotation.Live()) h->SetLocalRotation(engine::math::Identity());
  if (engine::Transform* v = VerticalRotation.Live()) v->SetLocalRotation(engine::math::Identity());
  // Puts the rig on the car straight away, so it does not start from where it last stood.
  GetTransform().SetPositionAndRotation(TargetPoint(), car.GetTransform().Rotation());

  if (!mMainCamera) FindMainCamera();
  engine::Camera* camera = mMainCamera.Live();
  if (camera) {
    if (!CameraShakeTransform) CameraShakeTransform.Reset(&camera->GetTransform());
    // Kept for Uninitialize; the near clip is also the base value that UpdateActiveCamera works
    // from.
    mPreInitializedFOV = camera->FieldOfView();
    mPreInitializedNearClip = camera->NearClipPlane();
    mHasPreInitializedFOV = true;
    engine::Transform* view = CameraViewTransform.Live();
    if (view && camera->GetTransform().Parent() != view) {
      // The routine attaches the camera with a glide. On an inactive object no sequence is
      // started, so the camera is attached directly.
      if (Owner().ActiveInHierarchy()) {
        StartSequence(AttachRoutine());
      } else {
        camera->GetTransform().SetParent(view, true);
        camera->GetTransform().SetLocalPositionAndRotation(engine::Vector3(0.0f), engine::math::Identity());
      }
    }
  }

  // Done after the camera is known, because UpdateActiveCamera sets the near clip only on a camera
  // taken here.
  mActivePresetIndex = StoredIndex();
  UpdateActiveCamera(true);
  return initialized;
}

void CameraController::Uninitialize() {
  UnsubscribeCar();
  // Only a camera this component took when it bound a car is let go (where
  // it is) and gets its angle back: a binding to a non-car never touched it,
  // and an unbound rig must not pull the camera off whoever holds it now
  // (the on-foot character's head).
  if (engine::Camera* camera = mMainCamera.Live(); camera && mHasPreInitializedFOV) {
    camera->GetTransform().SetParent(nullptr, true);
    camera->SetFieldOfView(mPreInitializedFOV);
    camera->SetNearClipPlane(mPreInitializedNearClip);
  }
  // Cleared so that a second call leaves the camera alone.
  mHasPreInitializedFOV = false;
  InitializePlayer::Uninitialize();
}

void CameraController::FindMainCamera() {
  bool made = false;
  engine::Camera* camera = FindOrMakeMainCamera(GetRuntime(), &made);
  if (!camera) {
    engine::Log::Error("{0}: no main camera in the scene and no usable VelanMainCamera template", Owner().Name());
  } else if (engine::Transform* view = made ? CameraViewTransform.Live() : nullptr) {
    camera->GetTransform().SetParent(view, false);
    camera->GetTransform().SetLocalPositionAndRotation(engine::Vector3(0.0f), engine::math::Identity());
  }
  mMainCamera.Reset(camera);
}

engine::Sequence CameraController::AttachRoutine() {
  co_await engine::EndOfFrame();
  // Looked up after the wait, since either object may be destroyed during it.
  engine::Camera* camera = mMainCamera.Live();
  engine::Transform* view = CameraViewTransform.Live();
  if (!camera || !view) co_return;
  engine::Transform& ct = camera->GetTransform();
  // The view moves to the camera before becoming its parent, so the picture does not jump; the
  // glide then carries both to the preset.
  view->SetPositionAndRotation(ct.Position(), ct.Rotation());
  ct.SetParent(view, true);
  ct.SetLocalPositionAndRotation(engine::Vector3(0.0f), engine::math::Identity());
  SoftMoveCamera(false);
}

// --- presets ----------------------------------------------------------------

int CameraController::StoredIndex() const {
  const int count = static_cast<int>(CameraPresets.size());
  const int stored = GetRuntime().GetPrefs().GetInt(PrefsKey(PlayerIndex), 0);
  if (count == 0) return 0;
  // Wraps any stored number into the list, negatives too: with 4 presets 6 becomes 2 and -1
  // becomes 3. The empty list is handled above, as a modulo by zero is undefined.
  return ((stored % count) + count) % count;
}

void CameraController::StoreIndex() const { GetRuntime().GetPrefs().SetInt(PrefsKey(PlayerIndex), mActivePresetIndex); }

// Without fastCameraRotation it only selects the preset and sets the near clip, leaving the view
// to SoftMoveRoutine.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  const int count = static_cast<int>(CameraPresets.size());
  if (count == 0) {
    mActivePreset = nullptr;
    return;
  }
  mActivePresetIndex = ((mActivePresetIndex % count) + count) % count;
  mActivePreset = &CameraPresets[mActivePresetIndex];
  const CameraPreset& preset = *mActivePreset;

  if (preset.IsFirstPerson && IsCarBound() && !Vehicle()->FirstPersonCameraPos) {
    // A vehicle without a seat skips first-person presets. A list of nothing
    // but first-person presets would skip forever: stop after one lap.
    if (mSkippedPresets < count) {
      // SetNextCamera leads back into this method through SoftMoveCamera, so the counter measures
      // the depth of that recursion: with 3 presets the fourth nested call stops. Each level takes
      // its own step back, so the count is 0 again afterwards. A skip also stores the new index.
      ++mSkippedPresets;
      SetNextCamera();
      --mSkippedPresets;
    } else {
      engine::Log::Error("{0}: every camera preset is first person and {1} has no FirstPersonCameraPos",
                         Owner().Name(), Vehicle()->Owner().Name());
    }
    return;
  }
  if (engine::Camera* camera = mMainCamera.Live(); camera && mHasPreInitializedFOV) {
    // First person may only bring the near plane closer; other presets restore the camera's own
    // value.
    camera->SetNearClipPlane(preset.IsFirstPerson ? std::min(cFirstPersonNearClip, mPreInitializedNearClip)
                                                  : mPreInitializedNearClip);
  }
  if (!fastCameraRotation) return;

  if (preset.EnableRotation) {
    mTargetHorizontalRotation = 0.0f;
    mTargetVerticalRotation = 0.0f;
    if (engine::Transform* h = HorizontalRotation.Live()) h->SetLocalRotation(engine::math::Identity());
    if (engine::Transform* v = VerticalRotation.Live()) v->SetLocalRotation(engine::math::Identity());
  }
  engine::Transform* view = CameraViewTransform.Live();
  if (preset.IsFirstPerson) {
    if (view) view->SetLocalPositionAndRotation(engine::Vector3(0.0f), engine::math::Identity());
    mLocalCameraPos = engine::Vector3(0.0f);
    mRayDistance = 0.0f;
  } else {
    const float size = TargetSize();
    mLocalCameraPos = preset.GetLocalPosition(size);
    if (view) view->SetLocalPositionAndRotation(mLocalCameraPos, preset.GetLocalRotation(size));
    // The distance from the view's parent origin: a local position of (0, 3, -4) gives 5.
    mRayDistance = engine::math::Magnitude(mLocalCameraPos);
  }
}

void CameraController::SetNextCamera() {
  const int count = static_cast<int>(CameraPresets.size());
  if (count == 0) return;
  mActivePresetIndex = ((mActivePresetIndex + 1) % count + count) % count;
  mLimitedHorizontalRotation = 0.0f;
  if (engine::Transform* h = HorizontalRotation.Live()) h->SetLocalPosition(engine::Vector3(0.0f));
  StoreIndex();
  SoftMoveCamera(true);
}

void CameraController::SoftMoveCamera(bool needCheckObstacles) {
  // Selects the preset before the routine starts, as the routine reads its target from it. A
  // skipped preset may already have started a glide in this call, which the next line stops.
  UpdateActiveCamera(false);
  StopSequence(mSoftMove);
  mSoftMove.Reset();
  if (Owner().ActiveInHierarchy()) mSoftMove = StartSequence(SoftMoveRoutine(needCheckObstacles));
}

engine::Sequence CameraController::SoftMoveRoutine(bool needCheckObstacles) {
  engine::Transform* view = CameraViewTransform.Live();
  if (!view || !mActivePreset) co_return;
  // The target is fixed here, so a later change of size needs a new glide.
  const float size = TargetSize();
  const engine::Vector3 targetPosition = mActivePreset->GetLocalPosition(size);
  const engine::Quaternion targetRotation = mActivePreset->GetLocalRotation(size);
  engine::Vector3 position = view->LocalPosition();
  engine::Quaternion rotation = view->LocalRotation();
  // q and -q are the same rotation; compare by |dot| so a glide that arrives
  // on the other sign still ends.
  auto sameRotation = [](const engine::Quaternion& a, const engine::Quaternion& b) {
    return std::fabs(engine::math::Dot(a, b)) > 1.0f - 1e-6f;
  };
  while (!engine::math::Equal(position, targetPosition) || !sameRotation(rotation, targetRotation)) {
    const float step = GetTime().Delta() * ChangeCameraSpeed;
    // Covers a share of what remains, so the motion slows towards the end: 0.02 s at speed 5 takes
    // 10 percent per frame. The clamp keeps a long frame from overshooting.
    position = position + (targetPosition - position) * engine::math::Clamp01(step);
    rotation = engine::math::Lerp(rotation, targetRotation, step);
    // The glide continues from its own locals, so whatever the calls below do to the view does not
    // feed back into it.
    view->SetLocalPositionAndRotation(position, rotation);
    mLocalCameraPos = view->LocalPosition();
    mRayDistance = engine::math::Magnitude(mLocalCameraPos) + DistanceToObstacle;
    // G-force is applied only when obstacles are not checked or the check reports none.
    if (!needCheckObstacles || !CheckObstacles()) ApplyGForce();
    co_await engine::EndOfFrame();
    // The view or the preset may be gone after the wait, so both are tested again.
    view = CameraViewTransform.Live();
    if (!view || !mActivePreset) co_return;
  }
  mRayDistance = engine::math::Magnitude(view->LocalPosition()) + DistanceToObstacle;
}

void CameraController::OnResetCar() {
  GetTransform().SetPosition(TargetPoint());
  // The rig follows the car at once, but the view snaps back only when the mouse timer has run
  // out, so a player looking around keeps the chosen angle.
  if (mActivePreset && mActivePreset->EnableRotation && mTimerAfterMouseMove <= 0.0f) UpdateActiveCamera(true);
}

}  // namespace Rovan
