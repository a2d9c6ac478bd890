/*
 * Holds the link between a component and its vehicle, and switches the owning object on and off
 * with it.
 */
#include "game/player/InitializePlayer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void InitializePlayer::OnStart() {
  if (mIsInitialized) return;
  if (VehicleController* target = TargetVehicle.Live()) {
    Initialize(target);
  } else {
    Owner().SetActive(false);
  }
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  // The call is virtual, so a subclass lets go of the old vehicle before mVehicle is overwritten.
  if (mIsInitialized) Uninitialize();
  Owner().SetActive(true);
  mVehicle.Reset(vehicle);
  mIsInitialized = static_cast<bool>(mVehicle);
  if (!mIsInitialized) {
    engine::Log::Error("Error initialize player: Car is null");
    return false;
  }
  return true;
}

void InitializePlayer::Uninitialize() {
  mVehicle.Reset();
  mIsInitialized = false;
  Owner().SetActive(false);
}

}  // namespace Rovan
