/*
 * Ties each concrete traffic component to a fixed string in the type registry; the abstract
 * SemaphoreSystem has no entry, as it cannot be instantiated.
 */
#include "game/traffic/GameTrafficTypes.h"

#include "engine/core/ComponentType.h"
#include "game/traffic/NPCStats.h"
#include "game/traffic/OneWaySemaphoreSystem.h"
#include "game/traffic/SemaphoreMovementSide.h"
#include "game/traffic/StandardSemaphoreSystem.h"
#include "game/traffic/TLGraphicsControl.h"
#include "game/traffic/TogetherArrowSemaphoreSystem.h"
#include "game/traffic/ViewCarSemaphore.h"
#include "game/traffic/ViewPeopleSemaphore.h"

namespace Rovan {

void RegisterGameTrafficTypes() {
  // The string is a literal apart from the class name: a class can be renamed in C++ without
  // touching stored data, but a changed literal no longer matches it.
  engine::TypeRegistry::Register<TLGraphicsControl>("TLGraphicsControl");
  engine::TypeRegistry::Register<ViewCarSemaphore>("ViewCarSemaphore");
  engine::TypeRegistry::Register<ViewPeopleSemaphore>("ViewPeopleSemaphore");
  engine::TypeRegistry::Register<OneWaySemaphoreSystem>("OneWaySemaphoreSystem");
  engine::TypeRegistry::Register<StandardSemaphoreSystem>("StandardSemaphoreSystem");
  engine::TypeRegistry::Register<TogetherArrowSemaphoreSystem>("TogetherArrowSemaphoreSystem");
  engine::TypeRegistry::Register<SemaphoreMovementSide>("SemaphoreMovementSide");
  engine::TypeRegistry::Register<NPCStats>("NPCStats");
}

}  // namespace Rovan
