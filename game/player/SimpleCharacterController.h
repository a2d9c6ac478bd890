#pragma once
/*
 * The player on foot: a first-person walker on the engine's capsule mover.
 * It walks at MaxSpeed x the move input along its own axes (the mover adds
 * gravity), turns about world up by the look input's x and pitches its
 * camera by the look input's y within +-45 degrees. Looking at a car within
 * 2 m and pressing enter (CharacterInput.OnEntrerInCar) hides the character
 * and binds the player rig (PlayerControllerForCar, the process-wide rig
 * when empty) to that car; the rig's camera glides from the head into the
 * car view. Leaving the car (the rig's OnExitAction) puts the character back
 * beside the driver's door, facing the car's heading, and glides the camera
 * back to the head at ChangeCameraSpeed (a fraction ChangeCameraSpeed x dt
 * of the way each frame).
 *
 * A scene whose game controller has already bound its rig to a car when the
 * character starts begins in that car: the character hides at once, takes
 * that rig as PlayerControllerForCar and lets the player leave the car, so
 * leaving and getting in again work as after an entry on foot.
 *
 * The walking model's animator (ModelAnimator, optional) gets the
 * horizontal walking speed as its "Speed" parameter every frame.
 *
 * Units: m, m/s, degrees; ChangeCameraSpeed 1/s.
 */
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/physics/CharacterMover.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Camera.h"
#include "game/player/CharacterInput.h"

namespace Rovan {

class CarController;
class PlayerController;

class SimpleCharacterController : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> Camera;
  /// Head point the camera is attached to.
  engine::Ref<engine::Transform> CameraParent;
  engine::Ref<CharacterInput> Input;
  /// Rate of the camera's return to the head (1/s).
  float ChangeCameraSpeed = 5.0f;
  /// Walking speed at full stick (m/s).
  float MaxSpeed = 5.0f;
  /// Rig used for cars; the process-wide rig when empty.
  engine::Ref<PlayerController> PlayerControllerForCar;
  /// The walking model's animator; optional.
  engine::Ref<engine::Animator> ModelAnimator;

  /// Look pitch (degrees, -45..45; positive looks down).
  float CameraVerticlaAngle() const { return mCameraVerticlaAngle; }
  engine::CharacterMover* CharacterController() const { return mCharacterController.Live(); }
  /// The camera is gliding back to the head.
  bool CameraReturning() const { return mCameraRoutine.Running(); }

  /// Enters the car the camera looks at within 2 m; nothing otherwise.
  void TryEnterCar();
  /// The player left `car`: the character stands beside its driver's door.
  void OnExitFromCar(CarController* car);

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Camera", &SimpleCharacterController::Camera);
    b.Field("CameraParent", &SimpleCharacterController::CameraParent);
    b.Field("Input", &SimpleCharacterController::Input);
    b.Field("ChangeCameraSpeed", &SimpleCharacterController::ChangeCameraSpeed);
    b.Field("MaxSpeed", &SimpleCharacterController::MaxSpeed);
    b.Field("PlayerControllerForCar", &SimpleCharacterController::PlayerControllerForCar);
    b.Field("ModelAnimator", &SimpleCharacterController::ModelAnimator);
  }

  /// Reach of the look ray that finds a car (m).
  static constexpr float cEnterDistance = 2.0f;

 private:
  void SetUpCamera();
  void SubscribeExit(PlayerController& rig);
  void UnsubscribeExit();
  engine::Sequence CameraReturnRoutine();

  engine::Ref<engine::CharacterMover> mCharacterController;
  float mCameraVerticlaAngle = 0.0f;
  engine::SequenceHandle mCameraRoutine;
  engine::Ref<PlayerController> mExitSource;
  int mSpeedParameter = engine::Animator::Hash("Speed");
};

}  // namespace Rovan
