/*
 * Registers the EngineSound component in the type registry under the name "EngineSound".
 */
#include "kits/enginesound/EngineSoundKitTypes.h"

#include "engine/core/ComponentType.h"
#include "kits/enginesound/EngineSound.h"

namespace engine::enginesound {

void RegisterEngineSoundKitTypes() { TypeRegistry::Register<EngineSound>("EngineSound"); }

}  // namespace engine::enginesound
