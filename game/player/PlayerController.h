#pragma once
/*
 * Root of a player rig (the desktop and mobile rig templates): binds and
 * unbinds its members (driver input, camera, dashboard) together with
 * itself, flags the bound vehicle as the player's and, on unbinding, stops
 * the car's engine. The game controller creates the rig and binds it; an
 * on-foot character binds it through EnterInCar and leaves through
 * ExitFromCar.
 *
 * A rig that fails to bind destroys itself. Binding a car hands it the audio
 * listener (its sound component adds one to the car's object); unbinding
 * takes it back.
 */
#include <vector>

#include "engine/core/Event.h"
#include "game/player/InitializePlayer.h"

namespace engine {
class Template;
}

namespace Rovan {

class CarController;

class PlayerController : public InitializePlayer {
 public:
  /// Bound and unbound with the root, in list order.
  std::vector<engine::Ref<InitializePlayer>> InitializeObjects;
  /// (the car just left)
  engine::Event<CarController*> OnExitAction;

  /// The process-wide rig made from the resources settings' template (the
  /// mobile one on a mobile platform), created on the first call.
  static PlayerController* GetOrCreatePlayerController();
  /// The rig template for this platform from the resources settings; when the
  /// settings name none, the desktop rig cDefaultRig. Null when neither loads.
  static const engine::Template* RigTemplate();
  static constexpr const char* cDefaultRig = "templates/PlayerController.json";

  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void OnDestroy() override;
  void EnterInCar(CarController* car);
  void ExitFromCar();
  bool CanExitFromCar() const { return mCanExitFromCar; }
  /// A rig the game controller bound (a scene that starts in a car) becomes
  /// one the player can leave, as after EnterInCar; unbound rigs stay as they are.
  void AllowExitFromCar() { mCanExitFromCar = mCanExitFromCar || IsInitialized(); }

  template <class B>
  static void Reflect(B& b) {
    InitializePlayer::Reflect(b);
    b.Field("InitializeObjects", &PlayerController::InitializeObjects);
  }

 private:
  bool mCanExitFromCar = false;
  static inline engine::Ref<PlayerController> CreatedPlayerController;
};

}  // namespace Rovan
