/*
 * Enters the AI types in the engine's registries under the names that data refers to them by:
 * components in TypeRegistry, configuration assets in DataAssetRegistry. Each string is a key of
 * its own, so renaming a class does not require changing it, while changing it cuts off data that
 * uses the old name.
 */
#include "game/ai/GameAiTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/DataAsset.h"
#include "game/ai/AIPath.h"
#include "game/ai/AITrigger.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/DriftAIConfig.h"
#include "game/ai/DriftAIControl.h"
#include "game/ai/PursuitAIConfig.h"
#include "game/ai/PursuitAIControl.h"
#include "game/ai/RaceAIConfig.h"
#include "game/ai/RaceAIControl.h"
#include "game/ai/TrafficCarControl.h"

namespace Rovan {

void RegisterGameAiTypes() {
  engine::TypeRegistry::Register<AIPath>("AIPath");
  engine::TypeRegistry::Register<AITrigger>("AITrigger");
  engine::TypeRegistry::Register<DriftAIControl>("DriftAIControl");
  engine::TypeRegistry::Register<PursuitAIControl>("PursuitAIControl");
  engine::TypeRegistry::Register<RaceAIControl>("RaceAIControl");
  engine::TypeRegistry::Register<TrafficCarControl>("TrafficCarControl");
  // The base asset is registered beside its derived kinds: a drift or pursuit driver given one
  // takes its own extra settings from the defaults.
  engine::DataAssetRegistry::Register<BaseAIConfigAsset>("BaseAIConfigAsset");
  engine::DataAssetRegistry::Register<RaceAIConfigAsset>("RaceAIConfigAsset");
  engine::DataAssetRegistry::Register<DriftAIConfigAsset>("DriftAIConfigAsset");
  engine::DataAssetRegistry::Register<PursuitAIConfigAsset>("PursuitAIConfigAsset");
}

}  // namespace Rovan
