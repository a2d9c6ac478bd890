// The `rovan` executable: command line, type registration, then the application loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/DemoComponents.h"
#include "app/EngineInputSource.h"
#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/bridge/BridgeRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/bridge/PhysicsDebugBridge.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/core/GameCoreTypes.h"
#include "game/damage/GameDamageTypes.h"
#include "game/effects/GameEffectsTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/Telemetry.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/GameVehicleTypes.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::AppOptions options;
  std::string error;
  if (!engine::ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "rovan: %s\n%s\n", error.c_str(), engine::UsageText());
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", engine::UsageText());
    return 0;
  }
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterBridgeTypes();
  engine::ui::RegisterUiTypes();
  Rovan::RegisterGameCoreTypes();
  Rovan::RegisterGameDamageTypes();
  Rovan::RegisterGameVehicleTypes();
  Rovan::RegisterGameEffectsTypes();
  Rovan::RegisterGamePlayerTypes();
  Rovan::RegisterGameCameraTypes();
  Rovan::UI::RegisterGameUiTypes();
  rovan_demo::RegisterDemoTypes();
  // The game's device helpers read the engine's input of the running frame.
  static rovan_app::EngineInputSource inputSource;
  Rovan::InputHelper::SetSource(&inputSource);
  return engine::Application::Run(options, [&options](engine::Runtime& runtime) {
    if (options.debugPhysics) engine::EnablePhysicsDebugDraw(runtime);
    // An unwritable telemetry file is reported and the run goes on without it.
    if (!options.telemetry.empty()) Rovan::Telemetry::Start(runtime, options.telemetry);
  });
}
