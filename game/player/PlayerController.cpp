/*
 * Ties a player rig to one vehicle and releases it again. Initialize binds the root first, then
 * the members, then the car's sound and haptics; Uninitialize releases the vehicle while the
 * binding can still be read, and only then clears the root and the members. EnterInCar and
 * ExitFromCar wrap these two for a character on foot, and the event raised on exit tells it which
 * car was left. The created rig sits in a static reference shared by all callers.
 */
#include "game/player/PlayerController.h"

#include "engine/app/Application.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/AssetDatabase.h"
#include "game/core/B.h"
#include "game/core/ResourcesSettings.h"
#include "game/effects/VehicleSFX.h"
#include "game/player/CarHaptics.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

const engine::Template* PlayerController::RigTemplate() {
  const ResourcesSettings* resources = B::ResourcesSettings();
  const engine::Template* tmpl = nullptr;
  if (resources) {
    tmpl = engine::Application::IsMobilePlatform() ? resources->PlayerControllerPrefab_ForMobile.Live()
                                                   : resources->PlayerControllerPrefab.Live();
  }
  if (!tmpl) {
    // Settings without a rig (the mobile rig does not exist yet): the desktop rig.
    if (engine::Runtime* rt = engine::Runtime::Current()) tmpl = rt->Assets().Load<engine::Template>(cDefaultRig);
  }
  return tmpl;
}

PlayerController* PlayerController::GetOrCreatePlayerController() {
  if (!CreatedPlayerController) {
    const engine::Template* tmpl = RigTemplate();
    engine::SceneObject* rig = tmpl ? engine::Instantiate(*tmpl) : nullptr;
    PlayerController* pc = rig ? rig->GetComponent<PlayerController>() : nullptr;
    if (!pc) engine::Log::Error("No player rig: the resources settings' player template is missing or has no PlayerController");
    // A failed creation stores null here, so the next call tries again.
    CreatedPlayerController.Reset(pc);
  }
  return CreatedPlayerController.Live();
}

bool PlayerController::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) {
    // Returning here keeps the Vehicle() calls below from running without a bound vehicle.
    GetRuntime().Destroy(Owner());
    return false;
  }
  for (const engine::Ref<InitializePlayer>& member : InitializeObjects) {
    if (InitializePlayer* m = member.Live()) m->Initialize(vehicle);
  }
  Vehicle()->SetIsPlayerVehicle(true);
  // A vehicle that is not a car still gets the flag and the members, but no listener or haptics.
  if (auto* car = dynamic_cast<CarController*>(Vehicle())) {
    if (VehicleSFX* sfx = car->VehicleSFX()) sfx->AddStudioListiner();
    // The rig feels the car it drives (rumble and vibration).
    auto* haptics = Owner().GetComponent<CarHaptics>();
    // Added once; later bindings reuse the component, since Uninitialize only unbinds it.
    if (!haptics) haptics = &Owner().AddComponent<CarHaptics>();
    haptics->Bind(car);
  }
  return true;
}

void PlayerController::Uninitialize() {
  // The vehicle may be waiting for its deferred destruction (a restore): it is
  // still reached so its engine stops and its flag clears.
  if (VehicleController* v = VehicleRef().Get()) {
    if (auto* car = dynamic_cast<CarController*>(v)) {
      if (VehicleSFX* sfx = car->VehicleSFX()) sfx->RemoveStudioListiner();
      car->StopEngine();
      if (auto* haptics = Owner().GetComponent<CarHaptics>()) haptics->Unbind();
    }
    v->SetIsPlayerVehicle(false);
  }
  // Must follow the block above: it clears the reference from which that block reads the vehicle.
  InitializePlayer::Uninitialize();
  for (const engine::Ref<InitializePlayer>& member : InitializeObjects) {
    if (InitializePlayer* m = member.Live()) m->Uninitialize();
  }
}

void PlayerController::OnDestroy() {
  if (VehicleController* v = Vehicle()) v->SetIsPlayerVehicle(false);
}

void PlayerController::EnterInCar(CarController* car) {
  Initialize(car);
  mCanExitFromCar = true;
}

void PlayerController::ExitFromCar() {
  if (!mCanExitFromCar) return;
  // Taken before Uninitialize, which clears the binding; read afterwards, the event would carry
  // null.
  auto* car = dynamic_cast<CarController*>(Vehicle());
  Uninitialize();
  OnExitAction.Invoke(car);
}

}  // namespace Rovan
