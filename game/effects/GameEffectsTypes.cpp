#include "game/effects/GameEffectsTypes.h"

#include "engine/audio/AudioRegistration.h"
#include "engine/core/ComponentType.h"
#include "game/effects/CarLighting.h"
#include "game/effects/CarSFX.h"
#include "game/effects/VehicleSFX.h"

namespace Rovan {

void RegisterGameEffectsTypes() {
  // The car templates carry their sound sources: whoever reads them needs both.
  engine::RegisterAudioTypes();
  engine::TypeRegistry::Register<VehicleSFX>("VehicleSFX");
  engine::TypeRegistry::Register<CarSFX>("CarSFX");
  engine::TypeRegistry::Register<CarLighting>("CarLighting");
}

}  // namespace Rovan
