/*
 * Moves a walking character and swaps control between it and a car rig. While active, each update
 * turns the input into movement, heading and camera pitch. Entering a car deactivates the
 * character, binds the rig and subscribes to its exit event; that event places the character
 * beside the car, reactivates it and starts a sequence that brings the camera back to the head.
 * The camera is shared with the rig, so the return sequence has to be stopped whenever the
 * character is disabled.
 */
#include "game/player/SimpleCharacterController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/SoundHelper.h"
#include "game/player/GameController.h"
#include "game/player/MainCamera.h"
#include "game/player/PlayerController.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr Vector3 cUp(0.0f, 1.0f, 0.0f);
constexpr Vector3 cRight(1.0f, 0.0f, 0.0f);
constexpr float cMaxPitch = 45.0f;  // degrees

// The engine's equality of vectors: closer than 1e-5 m.
bool Same(const Vector3& a, const Vector3& b) { return math::SqrMagnitude(a - b) < 1e-10f; }
}  // namespace

void SimpleCharacterController::OnStart() {
  if (!Input) engine::Log::Error("Input for CharacterController is null");
  mCharacterController.Reset(GetComponent<engine::CharacterMover>());
  if (CharacterInput* input = Input.Live()) input->OnEntrerInCar.Add(this, &SimpleCharacterController::TryEnterCar);

  // Started in a car: the game controller bound its rig before this start.
  const GameController* gc = GameController::Instance().Live();
  auto* rig = gc ? dynamic_cast<PlayerController*>(gc->Player1.Live()) : nullptr;
  if (rig && rig->IsInitialized() && dynamic_cast<CarController*>(rig->Vehicle())) {
    PlayerControllerForCar.Reset(rig);
    rig->AllowExitFromCar();
    SubscribeExit(*rig);
    // This path returns before SetUpCamera, so the camera is not pulled to the head while the car
    // is driven; OnExitFromCar attaches it later.
    Owner().SetActive(false);
    SoundHelper::TryAddAudioListiner(Owner());
    return;
  }
  SetUpCamera();
  SoundHelper::TryAddAudioListiner(Owner());
}

void SimpleCharacterController::SetUpCamera() {
  // A camera that is already assigned keeps its parent and pose.
  if (Camera) return;
  engine::Camera* camera = FindOrMakeMainCamera(GetRuntime());
  if (!camera) {
    engine::Log::Error("{0}: no main camera in the scene and no usable VelanMainCamera template", Owner().Name());
    return;
  }
  Camera.Reset(camera);
  camera->GetTransform().SetParent(CameraParent.Live(), false);
  camera->GetTransform().SetLocalPositionAndRotation(Vector3(0.0f), math::Identity());
}

void SimpleCharacterController::OnEnable() {
  if (CharacterInput* input = Input.Live()) input->Owner().SetActive(true);
}

void SimpleCharacterController::OnDisable() {
  if (CharacterInput* input = Input.Live()) {
    // The input may sit on this object or below it: then it goes with it anyway.
    if (&input->Owner() != &Owner()) input->Owner().SetActive(false);
  }
  // The next activation starts with a level view, and the camera's return glide aims at that.
  mCameraVerticlaAngle = 0.0f;
  StopSequence(mCameraRoutine);
}

void SimpleCharacterController::OnDestroy() {
  if (CharacterInput* input = Input.Live()) input->OnEntrerInCar.RemoveAll(this);
  UnsubscribeExit();
}

void SimpleCharacterController::OnUpdate() {
  const CharacterInput* input = Input.Live();
  const engine::Vector2 move = input ? input->MoveInput() : engine::Vector2(0.0f);
  const engine::Vector2 view = input ? input->ViewInput() : engine::Vector2(0.0f);
  engine::Transform& t = GetTransform();

  // Full stick means an input of length 1: (0.6, 0.8) with MaxSpeed 5 gives 3 m/s right and 4 m/s
  // forward, 5 m/s in all.
  const Vector3 velocity = (t.Forward() * move.y + t.Right() * move.x) * MaxSpeed;
  if (engine::CharacterMover* mover = mCharacterController.Live()) mover->SimpleMove(velocity);
  if (engine::Animator* animator = ModelAnimator.Live()) {
    const Vector3 v = mCharacterController ? mCharacterController->Velocity() : Vector3(0.0f);
    // Vertical speed is left out, so falling does not count as walking.
    animator->SetFloat(mSpeedParameter, std::sqrt(v.x * v.x + v.z * v.z));
  }

  if (std::isfinite(view.x) && view.x != 0.0f) t.SetRotation(math::AngleAxis(view.x, cUp) * t.Rotation());
  // The pitch accumulates, so a single NaN would stay in it; hence the finite check. Positive
  // view.y looks up: at pitch 40, a view.y of -10 gives 50, clamped to 45.
  if (std::isfinite(view.y)) mCameraVerticlaAngle = math::Clamp(mCameraVerticlaAngle - view.y, -cMaxPitch, cMaxPitch);
  if (engine::Camera* camera = Camera.Live())
    camera->GetTransform().SetLocalRotation(math::AngleAxis(mCameraVerticlaAngle, cRight));
}

void SimpleCharacterController::TryEnterCar() {
  if (!PlayerControllerForCar) PlayerControllerForCar.Reset(PlayerController::GetOrCreatePlayerController());
  PlayerController* rig = PlayerControllerForCar.Live();
  const engine::Camera* camera = Camera.Live();
  if (!rig || !camera) return;
  const engine::Transform& view = camera->GetTransform();
  engine::RaycastHit hit;
  if (!engine::PhysicsWorld::Of(GetRuntime()).Raycast(view.Position(), view.Forward(), hit, cEnterDistance)) return;
  CarController* car = hit.collider ? hit.collider->GetComponentInParent<CarController>() : nullptr;
  if (!car) return;
  // Deactivated before the rig binds, so OnDisable ends a running camera glide and resets the
  // pitch before the car view takes over.
  Owner().SetActive(false);
  rig->EnterInCar(car);
  SubscribeExit(*rig);
}

void SimpleCharacterController::SubscribeExit(PlayerController& rig) {
  // Dropping the old subscription first keeps one exit from being handled twice.
  UnsubscribeExit();
  rig.OnExitAction.Add(this, &SimpleCharacterController::OnExitFromCar);
  // Remembers the rig actually subscribed to, so unsubscribing still works if
  // PlayerControllerForCar is changed meanwhile.
  mExitSource.Reset(&rig);
}

void SimpleCharacterController::UnsubscribeExit() {
  if (PlayerController* rig = mExitSource.Live()) rig->OnExitAction.RemoveAll(this);
  mExitSource.Reset();
}

void SimpleCharacterController::OnExitFromCar(CarController* car) {
  UnsubscribeExit();
  engine::Transform& t = GetTransform();
  const engine::CharacterMover* mover = mCharacterController.Live();
  const float radius = mover ? mover->Radius() : 0.0f;
  const float height = mover ? mover->Height() : 0.0f;
  if (car) {
    const engine::Transform& ct = car->GetTransform();
    // Half the car's width plus the capsule's radius: 1.8 m wide and radius 0.3 give 0.9 + 0.3 =
    // 1.2 m. A steering wheel at negative local x turns this into -1.2, the left side.
    float side = 0.5f * car->Bounds().Size().x + radius;
    // The driver's side is the steering wheel's side (x = 0 counts as right).
    if (const engine::Transform* wheel = car->SteerWheel.Live()) side *= math::Sign(wheel->LocalPosition().x);
    Vector3 heading = ct.Forward();
    // Flattened so the character stands upright beside a tilted car. If the car points almost
    // straight up or down, no heading is left and the character keeps its own rotation.
    heading.y = 0.0f;
    const Quaternion facing =
        math::SqrMagnitude(heading) > 1e-8f ? math::LookRotation(math::Normalized(heading), cUp) : t.Rotation();
    t.SetPositionAndRotation(ct.Position() + ct.Right() * side + cUp * (0.5f * height), facing);
  }
  // Activated only after it has been placed, so it does not appear at the spot where it got in.
  Owner().SetActive(true);

  if (!Camera) Camera.Reset(engine::Camera::Main(GetRuntime()));
  if (engine::Camera* camera = Camera.Live()) {
    // Keeps the world pose, unlike SetUpCamera, so the glide starts from where the car view ended.
    camera->GetTransform().SetParent(CameraParent.Live(), true);
    StopSequence(mCameraRoutine);
    mCameraRoutine = StartSequence(CameraReturnRoutine());
  }
}

engine::Sequence SimpleCharacterController::CameraReturnRoutine() {
  Vector3 targetPosition(0.0f);
  Quaternion targetRotation = math::Identity();
  for (;;) {
    engine::Camera* camera = Camera.Live();
    if (!camera) break;
    engine::Transform& ct = camera->GetTransform();
    // Each step covers only a fraction of the remaining way, so the end is detected by tolerance
    // and then set exactly.
    if (Same(ct.LocalPosition(), targetPosition) && math::Equal(ct.LocalRotation(), targetRotation)) {
      ct.SetLocalPositionAndRotation(targetPosition, targetRotation);
      break;
    }
    // At speed 5 and a 0.02 s frame k is 0.1, a tenth of the remaining way. A 0.3 s frame gives
    // 1.5, which the clamp cuts to 1 so the position cannot overshoot.
    const float k = ChangeCameraSpeed * GetTime().Delta();
    ct.SetLocalPosition(math::Lerp(ct.LocalPosition(), targetPosition, math::Clamp01(k)));
    ct.SetLocalRotation(math::Lerp(ct.LocalRotation(), targetRotation, k));
    // Refreshed each frame because the player can already look up and down during the glide.
    targetRotation = math::AngleAxis(mCameraVerticlaAngle, cRight);
    co_await engine::NextFrame();
  }
  // Reached both on arrival and when the camera is gone, so the handle does not outlive the glide.
  mCameraRoutine.Reset();
}

}  // namespace Rovan
