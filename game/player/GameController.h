#pragma once
/*
 * The driving scene's controller (one per scene, a singleton). Before the
 * first frame it collects the scene's vehicles and "Respawn" start points,
 * picks the player's car (the first active car tagged "Player", else a new
 * copy of the first car template of the game settings), creates the player
 * rig and binds it. During play it switches to the next player car (N),
 * restores a fresh copy of the car 2 m above where it stood (F2), restarts
 * the scene (F3) and changes the time scale in steps of 0.1 within [0.1, 2]
 * (= and -; the scale is rounded to the 0.1 grid), showing "Time scale: {0}"
 * while it is not 1. At start it adds a FallOutGuard to its object when the
 * scene has none, so a car that falls out of the scene is brought back.
 *
 * Car templates are matched to scene vehicles by VehicleName; a vehicle
 * whose name matches no template is restored as a copy of the first vehicle
 * found in the scene. A restore while the player's car is no longer among the
 * scene's vehicles (it was destroyed or never collected) places a copy of the
 * first car template at the old car's place and appends it to the lists.
 *
 * Split screen never becomes active: Player2 and PlayerCar2 stay empty.
 */
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/core/Singleton.h"

namespace engine::ui {
class Label;
}

namespace Rovan {

class CarController;
class InitializePlayer;
class VehicleController;

class GameController : public Singleton<GameController> {
 public:
  static constexpr int cExecutionOrder = -100;

  engine::Ref<engine::ui::Label> TimeScaleText;
  std::vector<engine::Ref<engine::Transform>> StartPositions;
  std::vector<engine::Ref<CarController>> AllCars;
  bool m_SplitScreen = false;

  engine::Ref<InitializePlayer> Player1;
  engine::Ref<InitializePlayer> Player2;
  engine::Ref<CarController> PlayerCar1;
  engine::Ref<CarController> PlayerCar2;

  /// Always false: the sound system supports no split screen.
  static bool SplitScreen();

  void OnStart() override;
  InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);
  void UpdateSelectedCars();
  void SetNextCar();
  void TryRestoreCar();
  void RestartScene();
  void ChangeTimeScale(float delta);

  const std::vector<engine::Ref<VehicleController>>& AllVehicles() const { return mAllVehicles; }

  template <class B>
  static void Reflect(B& b) {
    Singleton<GameController>::Reflect(b);
    b.Field("TimeScaleText", &GameController::TimeScaleText);
    b.Field("StartPositions", &GameController::StartPositions);
    b.Field("AllCars", &GameController::AllCars);
    b.Field("m_SplitScreen", &GameController::m_SplitScreen);
  }

 private:
  std::vector<engine::Ref<VehicleController>> mAllVehicles;
  /// For each entry of mAllVehicles, at the same index, what a fresh copy is
  /// made from: a template's root vehicle, or the first scene vehicle.
  std::vector<engine::Ref<VehicleController>> mVehiclePrefabs;
};

}  // namespace Rovan
