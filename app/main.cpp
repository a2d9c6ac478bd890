// The `rovan` executable: command line, type registration, then the application loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/DemoComponents.h"
#include "app/EngineInputSource.h"
#include "app/ReportCounters.h"
#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/app/EntryPoint.h"
#include "engine/app/PackagedAssets.h"
#include "engine/bridge/PhysicsDebugBridge.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/ai/AIDebugView.h"
#include "game/damage/DamageDebugDraw.h"
#include "game/player/Telemetry.h"
#include "game/replay/ReplayCamera.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/ShellOptions.h"
#include "game/ui/QualitySwitch.h"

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
#if defined(__ANDROID__)
  if (!engine::PrepareAndroidRun(options)) return 1;
#endif
  Rovan::RegisterGameTypes();
  rovan_demo::RegisterDemoTypes();
  rovan_app::RegisterReportCounters();
  // The game's device helpers read the engine's input of the running frame.
  static rovan_app::EngineInputSource inputSource;
  Rovan::InputHelper::SetSource(&inputSource);
  const int status = engine::Application::Run(options, [&options](engine::Runtime& runtime) {
    if (options.debugPhysics) {
      engine::EnablePhysicsDebugDraw(runtime);
      Rovan::AIDebugView::SetEnabled(true);  // the AI drivers' rays, targets and speeds
      Rovan::EnableDamageDebugDraw(runtime);  // the recent impact records of every car
    }
    // The player's stored quality level, whether or not the scene has a settings switch.
    Rovan::UI::QualitySwitch::ApplyStoredQuality();
    // The player's speed units from the menu's settings, in every scene.
    Rovan::ShellOptions::ApplyStored();
    // A progress bar over every level load (the menu loads too fast to need one).
    Rovan::LoadingScreen::Install(runtime);
    // An unwritable telemetry file is reported and the run goes on without it.
    if (!options.telemetry.empty()) Rovan::Telemetry::Start(runtime, options.telemetry, options.telemetryCar);
    // A replay shown through one of the game's replay cameras instead of the scene's own.
    if (Rovan::ReplayCameraMode mode; Rovan::ParseReplayCameraMode(options.replayCamera, mode))
      Rovan::ReplayCamera::Install(runtime, mode);
  });
  // Telemetry that could not be written whole is a failed run, as a screenshot that could not be.
  return status == 0 && Rovan::Telemetry::WriteFailed() ? 6 : status;
}
