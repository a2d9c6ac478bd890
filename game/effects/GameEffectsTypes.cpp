/*
 * Fills the engine's type registry so that components named in data can be created as the matching
 * classes. The audio and render types are registered first, followed by the effects components.
 */
#include "game/effects/GameEffectsTypes.h"

#include "engine/audio/AudioRegistration.h"
#include "engine/core/ComponentType.h"
#include "engine/render/components/RenderRegistration.h"
#include "game/effects/CarLighting.h"
#include "game/effects/CarSFX.h"
#include "game/effects/CarVFX.h"
#include "game/effects/DayNightSwitch.h"
#include "game/effects/VehicleSFX.h"
#include "game/effects/VehicleVFX.h"

namespace Rovan {

void RegisterGameEffectsTypes() {
  // The car templates carry their sound sources and particle systems: whoever reads them needs these.
  engine::RegisterAudioTypes();
  engine::RegisterRenderTypes();
  // The string is what data refers to, so changing it breaks data that still uses the old name.
  engine::TypeRegistry::Register<VehicleSFX>("VehicleSFX");
  engine::TypeRegistry::Register<CarSFX>("CarSFX");
  engine::TypeRegistry::Register<CarLighting>("CarLighting");
  engine::TypeRegistry::Register<VehicleVFX>("VehicleVFX");
  engine::TypeRegistry::Register<CarVFX>("CarVFX");
  engine::TypeRegistry::Register<DayNightSwitch>("DayNightSwitch");
}

}  // namespace Rovan
