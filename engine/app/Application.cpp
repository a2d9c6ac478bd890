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
#include "engine/replay/ReplayFile.h"
#include "engine/replay/ReplaySystem.h"
#include "engine/input/InputTimeline.h"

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
  RunReport::AddCounter("replayMeshBytes", [](Runtime& runtime) {
    const auto* replay = runtime.FindSystem<ReplaySystem>();
    return replay ? static_cast<double>(replay->MeshUsedBytes()) : 0.0;
  });
  RunReport::AddCounter("replayMeshBudgetBytes", [](Runtime& runtime) {
    const auto* replay = runtime.FindSystem<ReplaySystem>();
    return replay ? static_cast<double>(replay->MeshBudgetBytes()) : 0.0;
  });
}

/// Takes a replay's start for this run: its scene, settings and seed (a --seed
/// or --pref given as well still wins).
void TakeReplayStart(AppOptions& options, const std::string& scene, const std::vector<std::pair<std::string, int>>& prefs,
                     std::optional<uint32_t> seed) {
  if (!options.scene.empty() && options.scene != scene)
    Log::Info("--replay: the recording's scene \"{0}\" is run instead of \"{1}\"", scene, options.scene);
  options.scene = scene;
  options.prefs.insert(options.prefs.begin(), prefs.begin(), prefs.end());
  if (!options.seed) options.seed = seed;
}

/// Reads the --replay file: a replay file is kept to play over its scene; an
/// input timeline recorded with --record becomes this run's --input. False
/// (after an error line naming the file, place and problem) when it is neither.
bool PrepareReplay(AppOptions& options, std::unique_ptr<ReplayFileData>& file, std::vector<float>& frameDeltas) {
  const std::filesystem::path path = options.replay;
  if (ReplayFile::LooksLikeReplay(path)) {
    auto data = std::make_unique<ReplayFileData>();
    std::string error;
    if (!ReplayFile::Read(path, *data, error)) {
      Log::Error("{0}; the replay does not run", error);
      return false;
    }
    TakeReplayStart(options, data->scene, data->prefs, data->seed);
    file = std::move(data);
    return true;
  }
  InputTimeline timeline;
  if (!InputTimeline::LoadFile(path, nullptr, timeline)) {
    Log::Error("{0}: neither a replay file nor a sound input timeline; the replay does not run", path.string());
    return false;
  }
  if (timeline.scene.empty()) {
    Log::Error("{0}: the timeline names no scene to run it from (a script, or a recording older than the scene "
               "field); play it with --scene and --input instead",
               path.string());
    return false;
  }
  TakeReplayStart(options, timeline.scene, timeline.prefs, timeline.seed);
  options.input = path;
  frameDeltas = std::move(timeline.frameDeltas);
  return true;
}

/// Longest sleep of a paused window run between looks at the event queue (ms).
constexpr int cPausedWaitMs = 100;
}  // namespace

int Application::Run(const AppOptions& given, const std::function<void(Runtime&)>& onStart) {
  Log::SetLevel(given.logLevel);
  AppOptions options = given;
  std::unique_ptr<ReplayFileData> replayFile;
  std::vector<float> recordedDeltas;  // a window run's frame times, to step through the same frames
  if (!options.replay.empty() && !PrepareReplay(options, replayFile, recordedDeltas)) return 2;
  const bool replaying = !options.replay.empty();
  sMobile = options.mobile;
  sQuit = false;
  if (options.mobile) sTargetFrameRate = 30;

  AppRenderer renderer;  // before the runtime: its context outlives the runtime's backend
  Runtime runtime;
  const auto dataDir = ResolveDataDirectory(options.dataDir);
  // A replay runs on the recording's settings alone, in memory: the player's
  // stored settings neither change it nor are changed by it.
  runtime.SetPrefs(replaying ? std::make_unique<Prefs>() : std::make_unique<Prefs>(dataDir / "prefs.json"));
  for (const auto& [key, value] : options.prefs) runtime.GetPrefs().SetInt(key, value);
  const uint32_t seed = options.seed ? *options.seed
                                     : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::SetSeed(seed);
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
  if (replaying && !replayFile) {
    replay.SetMethod("re-simulated");
    Log::Info("Replay: re-simulating {0} from the load of scene \"{1}\"", options.replay.string(), options.scene);
  }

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
  // What a --record timeline needs to be run again: where it started.
  {
    std::vector<std::pair<std::string, int>> prefs(runtime.GetPrefs().Ints().begin(), runtime.GetPrefs().Ints().end());
    const std::string first = options.scene.empty() ? runtime.BuildScenes().front().name : options.scene;
    input.SetRecordingStart(first, std::move(prefs), seed);
  }
  const auto loadStart = std::chrono::steady_clock::now();
  runtime.ApplyPendingSceneLoad();
  const float firstLoadMs =
      std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  if (onStart) onStart(runtime);
  const bool playsFile = replayFile != nullptr;
  if (playsFile) replay.PlayFile(std::move(*replayFile));
  std::optional<RunReport> report;
  if (!options.report.empty()) report.emplace().Begin(runtime, firstLoadMs);

  constexpr float cHeadlessDelta = 1.0f / 60.0f;
  // --seconds is game time, so a run under a time scale covers the same stretch of the game;
  // half a frame of slack keeps 5 s at 1/60 s frames at 300 frames.
  // A replay file plays to its end unless told otherwise, and --seconds counts its seconds (the scene stands still).
  const int64_t frameLimit =
      options.frames ? *options.frames : options.seconds || playsFile ? -1 : (options.headless ? 300 : -1);
  const double gameTimeLimit = options.seconds ? *options.seconds - 0.5 * cHeadlessDelta : -1.0;
  const double startTime = runtime.GetTime().FrameTime();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int64_t frames = 0;
  bool paused = false;
  int pausedFrames = 0;  // of the current pause
  int pausedTotal = 0;
  size_t ranFrames = 0;  // frames run (paused ones not counted)
  const bool toTheEnd = playsFile && !options.frames && !options.seconds;
  auto elapsed = [&] { return playsFile ? replay.Time() : runtime.GetTime().FrameTime() - startTime; };
  while (!sQuit && (frameLimit < 0 || frames < frameLimit) && (gameTimeLimit < 0.0 || elapsed() < gameTimeLimit) &&
         !(toTheEnd && frames > 0 && !replay.Playing())) {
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
    if (ranFrames < recordedDeltas.size()) delta = recordedDeltas[ranFrames];
    ++ranFrames;
    input.RecordFrameDelta(delta);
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
  Log::Info("Replay ring: {0} of {1} bytes hold {2} s; dent shapes: {3} of {4} bytes", replay.UsedBytes(),
            replay.BudgetBytes(), replay.RecordedSeconds(), replay.MeshUsedBytes(), replay.MeshBudgetBytes());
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
