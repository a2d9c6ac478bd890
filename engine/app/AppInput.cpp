/*
 * Turns the run's options into input backends and gathers what a recording needs until the run
 * ends. Start keeps the InputSystem in mSystem, and the focus queries answer true while that
 * pointer is null. The start state and the frame times are collected apart from the events, and
 * Finish joins them into one timeline.
 */
#include "engine/app/AppInput.h"
#include "engine/app/UiInputBridge.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/input/Haptics.h"
#include "engine/input/sdl/SdlInputBackend.h"

namespace engine {

AppInput::~AppInput() {
  // The hooks hold a bare InputSystem pointer, so they are emptied before the runtime can take
  // that system away.
  if (mSystem) Application::SetPlatformHooks({});
}

bool AppInput::Start(Runtime& runtime, const AppOptions& options) {
  InputSystem& system = InputSystem::Of(runtime);
  mSystem = &system;
  system.SetMouseTouches(options.mobile);
  if (!options.input.empty()) {
    InputTimeline timeline;
    if (!InputTimeline::LoadFile(options.input, &system.Config(), timeline)) {
      Log::Error("The input timeline {0} has errors; the run does not start", options.input.string());
      return false;
    }
    Log::Info("Playing {0} input events from {1}", timeline.events.size(), options.input.string());
    system.AddBackend(std::make_unique<ScriptedInputBackend>(std::move(timeline)));
    system.AddBackend(std::make_unique<SdlInputBackend>(false));
  } else {
    system.AddBackend(std::make_unique<SdlInputBackend>(true));
    mLive = true;
  }
  // Rumble goes to the open gamepads (and the phone's vibrator); without one
  // the device only counts what it was asked.
  Haptics::Of(runtime).SetDevice(MakeSdlHapticDevice());
  if (!options.record.empty()) {
    // A non-empty mRecord is also the flag that RecordFrameDelta and Finish test.
    mRecord = options.record;
    mRecordDeltas = !options.headless;
    system.StartRecording();
  }
  runtime.AdoptSystem(std::make_unique<UiInputBridge>(runtime, options.mobile));
  InputSystem* s = &system;
  Application::SetPlatformHooks({[s] { return s->GetInput().QuitRequested(); },
                                 [s] { return s->GetInput().GetKeyDown(KeyCode::F12); },
                                 [s] { return s->GetInput().GetKeyDown(KeyCode::F10); }});
  return true;
}

void AppInput::SetRecordingStart(std::string scene, std::vector<std::pair<std::string, int>> prefs, uint32_t seed) {
  mStartScene = std::move(scene);
  mStartPrefs = std::move(prefs);
  mStartSeed = seed;
}

bool AppInput::Finish() {
  // Nothing to write counts as success, so Application::Run returns 4 only when a requested file
  // could not be saved.
  if (!mSystem || mRecord.empty()) return true;
  InputTimeline recording = mSystem->Recording();
  recording.scene = mStartScene;
  recording.prefs = mStartPrefs;
  recording.seed = mStartSeed;
  recording.frameDeltas = mFrameDeltas;
  if (!recording.SaveFile(mRecord)) return false;
  Log::Info("Recorded {0} input events to {1}", mSystem->Recording().events.size(), mRecord.string());
  return true;
}

bool AppInput::Focused() const { return !mSystem || mSystem->GetInput().HasFocus(); }

void AppInput::PollPaused(float realSeconds) {
  if (mSystem) mSystem->PollPaused(realSeconds);
}

// Keeps a headless paused run from waiting forever: once the script is finished with focus still
// lost, this turns false and Application::Run quits.
bool AppInput::FocusCanReturn() const {
  if (!mSystem || mLive) return true;
  const auto* script = mSystem->FindBackend<ScriptedInputBackend>();
  return script && !script->Finished();
}

}  // namespace engine
