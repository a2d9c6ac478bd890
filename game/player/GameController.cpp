/*
 * Picks the player's car for a scene, binds it to the player rig, and swaps or replaces that car
 * during play. OnStart builds the lists first: AllCars holds the cars to cycle through, while
 * mAllVehicles and mVehiclePrefabs run in parallel and pair each vehicle with the source for its
 * copies. Changing the car takes two steps in a fixed order: store it in PlayerCar1, then call
 * UpdateSelectedCars, which reads that field and rebinds the rig. SetNextCar and TryRestoreCar
 * both end this way.
 */
#include "game/player/GameController.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/Screen.h"
#include "engine/core/Format.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/core/B.h"
#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/SoundHelper.h"
#include "game/effects/VehicleSFX.h"
#include "game/player/FallOutGuard.h"
#include "game/player/InitializePlayer.h"
#include "game/player/PlayerController.h"
#include "game/vehicle/CarController.h"

namespace Rovan {
namespace {

const VehicleController* TemplateVehicle(const engine::Ref<engine::Template>& tmpl) {
  const engine::Template* t = tmpl.Live();
  return t ? t->Root().GetComponent<VehicleController>() : nullptr;
}

}  // namespace

bool GameController::SplitScreen() {
  const GameController* gc = Instance().Live();
  return gc && gc->m_SplitScreen && SoundHelper::SoundSupportSplitScreen();
}

void GameController::OnStart() {
  engine::Runtime& rt = GetRuntime();
  if (engine::ui::Label* label = TimeScaleText.Live()) label->Owner().SetActive(false);

  // Tagged objects are only a fallback; start positions set in the scene keep their order, and the
  // first one places a newly made car.
  if (StartPositions.empty()) {
    for (engine::SceneObject* o : rt.FindObjectsWithTag("Respawn")) StartPositions.emplace_back(&o->GetTransform());
  }
  // Empty entries go first, because AllCars[0] may become the player's car below.
  std::erase_if(AllCars, [](const engine::Ref<CarController>& c) { return !c; });

  mAllVehicles.clear();
  for (VehicleController* v : rt.FindObjectsOfType<VehicleController>()) mAllVehicles.emplace_back(v);
  for (CarController* car : rt.FindObjectsOfType<CarController>()) {
    // Cars already listed keep their place at the front, and the check stops a tagged one from
    // being added twice.
    const bool listed = std::any_of(AllCars.begin(), AllCars.end(), [&](const auto& c) { return c.Live() == car; });
    if (!listed && car->Owner().CompareTag("Player")) AllCars.emplace_back(car);
  }

  const GameSettings* settings = B::GameSettings();
  if (!PlayerCar1) {
    if (!AllCars.empty()) {
      PlayerCar1 = AllCars[0];
    } else if (settings) {
      // The first template whose root is a CarController is used; other vehicles are passed over.
      for (const engine::Ref<engine::Template>& tmpl : settings->AvailableVehicles) {
        const auto* car = dynamic_cast<const CarController*>(TemplateVehicle(tmpl));
        if (!car) continue;
        CarController* made = engine::Instantiate(*car);
        if (made && !StartPositions.empty() && StartPositions[0]) {
          made->GetTransform().SetPositionAndRotation(StartPositions[0]->Position(), StartPositions[0]->Rotation());
        }
        PlayerCar1.Reset(made);
        if (made) {
          // Joining both lists here lets the loop below give the new car a copy source and lets
          // SetNextCar find it.
          mAllVehicles.emplace_back(made);
          AllCars.emplace_back(made);
        }
        break;
      }
    }
    if (!PlayerCar1) engine::Log::Error("{0}: no car for the player: none tagged \"Player\" and no car template", Owner().Name());
  }

  // Built only once mAllVehicles is complete, since each pass adds exactly one entry and so keeps
  // the indices equal.
  mVehiclePrefabs.clear();
  for (const engine::Ref<VehicleController>& v : mAllVehicles) {
    const VehicleController* match = nullptr;
    if (settings && v) {
      for (const engine::Ref<engine::Template>& tmpl : settings->AvailableVehicles) {
        const VehicleController* tv = TemplateVehicle(tmpl);
        if (tv && tv->VehicleName == v->VehicleName) {
          match = tv;
          break;
        }
      }
    }
    // Inside this loop mAllVehicles has at least one entry, so index 0 exists. The const_cast only
    // fits the list's type; restoring reads the entry as const and copies it.
    mVehiclePrefabs.emplace_back(match ? const_cast<VehicleController*>(match) : mAllVehicles[0].Live());
  }

  Player1.Reset(UpdateSelectedCar(Player1.Live(), PlayerCar1.Live()));
  engine::Screen::SetNeverSleep(true);
  // Every driving scene brings a car that fell out of it back to the ground.
  if (!rt.FindObjectOfType<FallOutGuard>()) Owner().AddComponent<FallOutGuard>();
}

// Reuses the given player, or creates a rig when there is none. The player is returned even when
// Initialize reports false; only the renaming and the log line are skipped then. Null comes back
// only when no rig could be made.
InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
  if (!player) {
    const engine::Template* tmpl = PlayerController::RigTemplate();
    engine::SceneObject* rig = tmpl ? engine::Instantiate(*tmpl) : nullptr;
    player = rig ? rig->GetComponent<InitializePlayer>() : nullptr;
    if (!player) {
      engine::Log::Error("{0}: the player rig template is missing or has no player component", Owner().Name());
      return nullptr;
    }
  }
  if (player->Initialize(car)) {
    const std::string& name = player->Vehicle()->Owner().Name();
    player->Owner().SetName(engine::Format("PlayerController_{0}", name));
    engine::Log::Info("Player for {0} is initialized", name);
  }
  return player;
}

void GameController::UpdateSelectedCars() { Player1.Reset(UpdateSelectedCar(Player1.Live(), PlayerCar1.Live())); }

void GameController::SetNextCar() {
  if (AllCars.empty()) return;
  // Has to run while PlayerCar1 still names the car being left.
  if (CarController* current = PlayerCar1.Live()) {
    if (VehicleSFX* sfx = current->VehicleSFX()) sfx->RemoveStudioListiner();
  }
  const int count = static_cast<int>(AllCars.size());
  int i = 1;
  if (PlayerCar1) {
    const auto it = std::find_if(AllCars.begin(), AllCars.end(), [&](const auto& c) { return c.Live() == PlayerCar1.Live(); });
    // An unlisted car gives -1 + 1 = 0, the first car. With three cars, index 2 gives 3, which the
    // modulo below wraps to 0.
    i = (it == AllCars.end() ? -1 : static_cast<int>(it - AllCars.begin())) + 1;
  }
  i = ((i % count) + count) % count;
  PlayerCar1 = AllCars[i];
  UpdateSelectedCars();
}

// Replaces the player's car with a new copy at the same place, or at the first start position when
// there is no live car. The copy is made before the old car is destroyed, so a failure leaves the
// old one in play.
void GameController::TryRestoreCar() {
  engine::Vector3 p(0.0f);
  engine::Quaternion r = engine::math::Identity();
  if (!StartPositions.empty() && StartPositions[0]) {
    p = StartPositions[0]->Position();
    r = StartPositions[0]->Rotation();
  }
  CarController* fresh = nullptr;
  if (CarController* old = PlayerCar1.Live()) {
    p = old->GetTransform().Position();
    r = old->GetTransform().Rotation();
    const auto it = std::find_if(mAllVehicles.begin(), mAllVehicles.end(),
                                 [&](const auto& v) { return v.Live() == old; });
    if (it != mAllVehicles.end()) {
      const size_t k = static_cast<size_t>(it - mAllVehicles.begin());
      // Null when the paired source is not a car, which ends in the error below.
      const auto* tmpl = dynamic_cast<const CarController*>(mVehiclePrefabs[k].Live());
      fresh = tmpl ? engine::Instantiate(*tmpl) : nullptr;
      if (fresh) {
        mAllVehicles[k].Reset(fresh);
        // The copy takes over the old car's slot, so the cycling order stays the same.
        for (auto& c : AllCars)
          if (c.Live() == old) c.Reset(fresh);
      }
    } else {
      // Not among the collected vehicles: copy the first car template and keep the lists whole.
      for (const auto& v : mVehiclePrefabs) {
        if (const auto* tmpl = dynamic_cast<const CarController*>(v.Live())) {
          fresh = engine::Instantiate(*tmpl);
          break;
        }
      }
      if (fresh) {
        // Both lists grow by one entry, which keeps their indices paired.
        mAllVehicles.emplace_back(fresh);
        mVehiclePrefabs.emplace_back(mVehiclePrefabs.empty() ? nullptr : mVehiclePrefabs[0]);
        for (auto& c : AllCars)
          if (c.Live() == old) c.Reset(fresh);
      }
    }
    if (!fresh) {
      engine::Log::Error("{0}: no template to restore {1} from", Owner().Name(), old->Owner().Name());
      return;
    }
    // Deferred: the rebinding below still reaches the old car to stop its engine.
    GetRuntime().Destroy(old->Owner());
  } else {
    for (const auto& v : mVehiclePrefabs) {
      if (const auto* tmpl = dynamic_cast<const CarController*>(v.Live())) {
        fresh = engine::Instantiate(*tmpl);
        break;
      }
    }
    if (!fresh) return;
  }
  PlayerCar1.Reset(fresh);
  // The 2 m lift is along world up, whatever way the car was tilted; its rotation is kept as it
  // was.
  fresh->GetTransform().SetPositionAndRotation(p + engine::Vector3(0.0f, 2.0f, 0.0f), r);
  UpdateSelectedCars();
}

void GameController::RestartScene() { GetRuntime().LoadScene(GetRuntime().ActiveScene().BuildIndex()); }

void GameController::ChangeTimeScale(float delta) {
  engine::Time& time = GetRuntime().GetTime();
  // On the 0.1 grid the keys move on: summed float steps drift ("0.6999999").
  const float scale = engine::math::Clamp(std::round((time.Scale() + delta) * 10.0f) / 10.0f, 0.1f, 2.0f);
  time.SetScale(scale);
  if (engine::ui::Label* label = TimeScaleText.Live()) {
    label->Owner().SetActive(!engine::math::Approximately(scale, 1.0f));
    label->SetText(engine::Format("Time scale: {0}", scale));
  }
  // Sound gets the rounded, clamped scale, the same value the clock runs on.
  SoundHelper::ChangeSoundTimeScale(scale);
}

}  // namespace Rovan
