#include "game/replay/GameReplayTypes.h"

#include "engine/core/ComponentType.h"
#include "game/replay/ReplayCamera.h"

namespace Rovan {

void RegisterGameReplayTypes() { engine::TypeRegistry::Register<ReplayCamera>("ReplayCamera"); }

}  // namespace Rovan
