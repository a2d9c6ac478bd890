/*
 * Chains the registration functions of the engine modules, then the game's modules, then the kits,
 * and finishes with two component types and two methods registered directly. It keeps no state of
 * its own and returns nothing, so a caller gets no result to check.
 */
#include "game/GameTypes.h"

#include "engine/audio/AudioRegistration.h"
#include "engine/bridge/BridgeRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/ai/GameAiTypes.h"
#include "game/camera/GameCameraTypes.h"
#include "game/core/GameCoreTypes.h"
#include "game/damage/GameDamageTypes.h"
#include "game/effects/GameEffectsTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/replay/GameReplayTypes.h"
#include "game/shell/GameShellTypes.h"
#include "game/traffic/GameTrafficTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/GameVehicleTypes.h"
#include "kits/ads/AdsKitTypes.h"
#include "kits/crowd/CrowdKitTypes.h"
#include "kits/enginesound/EngineSoundKitTypes.h"
#include "game/effects/EngineSoundBridge.h"
#include "engine/core/ComponentType.h"
#include "engine/core/MethodRegistry.h"

namespace Rovan {

void RegisterGameTypes() {
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterBridgeTypes();
  engine::ui::RegisterUiTypes();
  RegisterGameCoreTypes();
  RegisterGameDamageTypes();
  RegisterGameVehicleTypes();
  RegisterGameEffectsTypes();
  RegisterGameAiTypes();
  RegisterGamePlayerTypes();
  RegisterGameCameraTypes();
  RegisterGameReplayTypes();
  UI::RegisterGameUiTypes();
  RegisterGameTrafficTypes();
  RegisterGameShellTypes();
  engine::crowd::RegisterCrowdKitTypes();
  engine::ads::RegisterAdsKitTypes();
  engine::enginesound::RegisterEngineSoundKitTypes();
  // These two types are registered here one by one, not through a Register...Types() call. The
  // string is the name data files use, so renaming the class must leave it unchanged or existing
  // files would no longer match.
  engine::TypeRegistry::Register<EngineSoundBridge>("EngineSoundBridge");
  engine::TypeRegistry::Register<EngineSoundDemo>("EngineSoundDemo");
  ENGINE_METHOD(EngineSoundDemo, ChangeCarSound);
  ENGINE_METHOD(EngineSoundDemo, ChangeOffload);
}

}  // namespace Rovan
