#include "engine/app/Application.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/app/AppInput.h"
#include "engine/app/AppRenderer.h"
#include "engine/app/RunReport.h"
#include "engine/audio/AudioCapture.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/app/ProfilerOverlay.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Haptics.h"
#include "engine/render/gles3/WindowEvents.h"
#include "engine/replay/ReplaySystem.h"

namespace engine {

namespace {
// The application in the background (window focus lost, or the phone's pause):
// no frames run and the sound device is silent until focus comes back. Settings
// go to disk now, since a phone may kill a paused app without warning.
void EnterBackground(Runtime& runtime) {
  Log::Info("Focus lost: the game is paused");
  if (!runtime.GetPrefs().File().empty()) runtime.GetPrefs().Save();
  if (auto* audio = runtime.FindSystem<AudioSystem>()) audio->SetDevicePaused(true);
  if (auto* haptics = runtime.FindSystem<Haptics>()) haptics->SetFocused(false);
}

void LeaveBackground(Runtime& runtime, int pausedFrames) {
  Log::Info("Focus back after {0} paused frames: the game goes on", pausedFrames);
  if (auto* audio = runtime.FindSystem<AudioSystem>()) audio->SetDevicePaused(false);
  if (auto* haptics = runtime.FindSystem<Haptics>()) haptics->SetFocused(true);
}

/// The replay ring's figures in every run report.
void AddReplayCounters() {
  static bool added = false;
  if (added) return;
  added = true;
  RunReport::AddCounter("replayBytes", [](Runtime& runtime) {
    const auto* replay = runtime.FindSystem<ReplaySystem>();
    return replay ? static_cast<double>(replay->UsedBytes()) : 0.0;
  });
  RunReport::AddCounter("replaySeconds", [](Runtime& runtime) {
    const auto* replay = runtime.FindSystem<ReplaySystem>();
    return replay ? replay->RecordedSeconds() : 0.0;
  });
  RunReport::AddCounter("replayBudgetBytes", [](Runtime& runtime) {
    const auto* replay = runtime.FindSystem<ReplaySystem>();
    return replay ? static_cast<double>(replay->BudgetBytes()) : 0.0;
  });
}

/// Longest sleep of a paused window run between looks at the event queue (ms).
constexpr int cPausedWaitMs = 100;
}  // namespace

int Application::Run(const AppOptions& options, const std::function<void(Runtime&)>& onStart) {
  Log::SetLevel(options.logLevel);
  sMobile = options.mobile;
  sQuit = false;
  if (options.mobile) sTargetFrameRate = 30;

  AppRenderer renderer;  // before the runtime: its context outlives the runtime's backend
  Runtime runtime;
  const auto dataDir = ResolveDataDirectory(options.dataDir);
  runtime.SetPrefs(std::make_unique<Prefs>(dataDir / "prefs.json"));
  for (const auto& [key, value] : options.prefs) runtime.GetPrefs().SetInt(key, value);
  if (options.seed) {
    Random::SetSeed(*options.seed);
  } else {
    Random::SetSeed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  renderer.Start(runtime, options);
  ProfilerOverlay profiler;  // after the runtime: it lets go of the render system first
  profiler.Attach(runtime);
  // Sound: OpenAL when a device opens, else the null backend (same state, silent).
  RegisterAudioAssets(runtime.Assets());
  AudioSystem::Of(runtime);
  std::unique_ptr<AudioCapture> capture;
  if (!options.audioOut.empty()) {
    std::string audioError;
    capture = AudioCapture::Start(runtime, options.audioOut, audioError);
    if (!capture) {
      Log::Error("--audio-out: {0}", audioError);
      return 7;
    }
  }
  AppInput input;  // before the first scene, so its components find their input
  if (!input.Start(runtime, options)) return 2;
  // The last minute, for the pause panel's replay; after input, so it sees each frame's events.
  ReplaySystem& replay = ReplaySystem::Of(runtime);
  AddReplayCounters();

  if (!runtime.LoadBuildSceneList() || runtime.BuildCount() == 0) {
    Log::Error("No scenes to run: the scene list {0} is missing or empty",
               runtime.Assets().FullPath("scenes/index.json").string());
    return 1;
  }
  if (!options.scene.empty() && runtime.FindBuildScene(options.scene) < 0) {
    std::string known;
    for (const auto& s : runtime.BuildScenes()) known += (known.empty() ? "" : ", ") + s.name;
    Log::Error("Unknown scene \"{0}\"; the known scenes are: {1}", options.scene, known);
    return 2;
  }
  if (options.scene.empty()) {
    runtime.LoadScene(0);
  } else {
    runtime.LoadScene(options.scene);
  }
  const auto loadStart = std::chrono::steady_clock::now();
  runtime.ApplyPendingSceneLoad();
  const float firstLoadMs =
      std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  if (onStart) onStart(runtime);
  std::optional<RunReport> report;
  if (!options.report.empty()) report.emplace().Begin(runtime, firstLoadMs);

  constexpr float cHeadlessDelta = 1.0f / 60.0f;
  // --seconds is game time, so a run under a time scale covers the same stretch of the game;
  // half a frame of slack keeps 5 s at 1/60 s frames at 300 frames.
  const int64_t frameLimit = options.frames ? *options.frames : options.seconds ? -1 : (options.headless ? 300 : -1);
  const double gameTimeLimit = options.seconds ? *options.seconds - 0.5 * cHeadlessDelta : -1.0;
  const double startTime = runtime.GetTime().FrameTime();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int64_t frames = 0;
  bool paused = false;
  int pausedFrames = 0;  // of the current pause
  int pausedTotal = 0;
  while (!sQuit && (frameLimit < 0 || frames < frameLimit) &&
         (gameTimeLimit < 0.0 || runtime.GetTime().FrameTime() - startTime < gameTimeLimit)) {
    if (paused) {
      // Only input is read while paused: no simulation, rendering or sound, and game
      // time stands still. Headless, each loop is one 1/60 s paused frame; a window run
      // sleeps in SDL's event wait, so a paused game costs next to no CPU.
      ++frames;
      ++pausedFrames;
      ++pausedTotal;
      float waited = cHeadlessDelta;
      if (!options.headless) {
        const auto before = Clock::now();
        if (renderer.HasWindow()) {
          WaitForWindowEvent(cPausedWaitMs);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(cPausedWaitMs));
        }
        waited = std::chrono::duration<float>(Clock::now() - before).count();
      }
      input.PollPaused(waited);
      if (const PlatformHooks& hooks = Hooks(); hooks.quitRequested && hooks.quitRequested()) sQuit = true;
      if (input.Focused()) {
        paused = false;
        LeaveBackground(runtime, pausedFrames);
        // The first frame back counts one nominal frame, not the time away: no catch-up burst.
        last = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cHeadlessDelta));
      } else if (options.headless && !input.FocusCanReturn()) {
        Log::Info("Focus lost and the input script has no events left to give it back; the run ends");
        sQuit = true;
      }
      continue;
    }
    float delta = cHeadlessDelta;
    if (!options.headless) {
      const auto now = Clock::now();
      delta = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    runtime.RunFrame(delta);
    ++frames;
    profiler.Record(runtime.LastFrameProfile());
    if (report) report->Frame(runtime);
    if (!input.Focused()) {
      paused = true;
      pausedFrames = 0;
      EnterBackground(runtime);
    }
    bool screenshotKey = false;
    if (const PlatformHooks& hooks = Hooks(); hooks.quitRequested || hooks.screenshotRequested) {
      if (hooks.quitRequested && hooks.quitRequested()) sQuit = true;
      screenshotKey = hooks.screenshotRequested && hooks.screenshotRequested();
      if (hooks.profilerToggled && hooks.profilerToggled()) profiler.Toggle();
    } else if (renderer.HasWindow()) {
      const WindowEvents events = PumpWindowEvents();
      if (events.quit) sQuit = true;
      screenshotKey = events.screenshotKey;
    }
    if (screenshotKey) renderer.SaveKeyScreenshot();
    if (!options.headless && sTargetFrameRate > 0) {
      const auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / sTargetFrameRate));
      std::this_thread::sleep_until(frameEnd);
    }
  }
  const bool recorded = input.Finish();
  Log::Info("Ran {0} frames ({1} s of game time) in scene \"{2}\"", frames, runtime.GetTime().TimeF(),
            runtime.ActiveScene().Name());
  Log::Info("Replay ring: {0} of {1} bytes hold {2} s", replay.UsedBytes(), replay.BudgetBytes(),
            replay.RecordedSeconds());
  const bool shot = options.screenshot.empty() || renderer.SaveScreenshot(options.screenshot);
  renderer.LogFramesDrawn(frames - pausedTotal);  // paused frames draw nothing
  const bool audioWritten = !capture || capture->Finish();
  if (!shot) return 3;
  if (!recorded) return 4;
  if (report && !report->Write(options.report, runtime)) return 5;
  if (!audioWritten) return 7;
  return 0;
}

}  // namespace engine
