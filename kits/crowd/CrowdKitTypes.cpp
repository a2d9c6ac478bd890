/*
 * Binds the kit's eight component classes to the string names under which the type registry knows
 * them, in one call that keeps no state of its own.
 */
#include "kits/crowd/CrowdKitTypes.h"

#include "engine/core/ComponentType.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/PeopleController.h"
#include "kits/crowd/RagdollRig.h"
#include "kits/crowd/SpawnPoint.h"
#include "kits/crowd/TrafficCar.h"
#include "kits/crowd/TrafficLane.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"

namespace engine::crowd {

void RegisterCrowdKitTypes() {
  TypeRegistry::Register<Walker>("Walker");
  // LaneAgent is abstract, so only its derived agents, the car and the bicycle, are registered.
  TypeRegistry::Register<TrafficCar>("TrafficCar");
  TypeRegistry::Register<Bicycle>("Bicycle");
  TypeRegistry::Register<WalkPath>("WalkPath");
  TypeRegistry::Register<SpawnPoint>("SpawnPoint");
  TypeRegistry::Register<PeopleController>("PeopleController");
  TypeRegistry::Register<RagdollRig>("RagdollRig");
  TypeRegistry::Register<TrafficLane>("TrafficLane");
}

}  // namespace engine::crowd
