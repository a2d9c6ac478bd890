/*
 * Gathers each input step's events from the backends and then the injected queue into mEvents,
 * applies them to mInput between BeginFrame and EndFrame, and passes focus changes to the runtime.
 * OnInputPhase and PollPaused both go through Poll; they differ in the smoothing delta and in
 * paused time, while mFrame counts up in both.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
InputConfig ConfigFromAssets(Runtime& runtime) {
  InputConfig config;
  InputConfig::LoadFile(runtime.Assets().FullPath("input.json"), config);
  return config;
}
}  // namespace

InputSystem::InputSystem(Runtime& runtime) : InputSystem(runtime, ConfigFromAssets(runtime)) {}

InputSystem::InputSystem(Runtime& runtime, const InputConfig& config) : mRuntime(runtime), mInput(config) {
  mEvents.reserve(256);
  mInjected.reserve(16);
}

InputSystem::~InputSystem() = default;

InputSystem& InputSystem::Of(Runtime& runtime) {
  if (InputSystem* s = runtime.FindSystem<InputSystem>()) return *s;
  return static_cast<InputSystem&>(runtime.AdoptSystem(std::make_unique<InputSystem>(runtime)));
}

void InputSystem::AddBackend(std::unique_ptr<InputBackend> backend) {
  if (backend) mBackends.push_back(std::move(backend));
}

void InputSystem::OnInputPhase() {
  const Time& time = mRuntime.GetTime();
  Poll(mRuntime.FramesRun() == 0 ? 1.0f / 60.0f : std::min(time.UnscaledDelta(), time.MaxDelta()));
}

void InputSystem::PollPaused(float realSeconds) {
  // Polled before the time is added, so this step still compares stamps with the clock at the
  // paused frame's start.
  Poll(0.0f);
  if (realSeconds > 0.0f) mPausedTime += realSeconds;
}

void InputSystem::Poll(float smoothingDelta) {
  ++mFrame;
  const InputClock clock{mFrame, mRuntime.GetTime().FrameTime() + mPausedTime};
  mEvents.clear();
  for (auto& b : mBackends) b->Poll(clock, mEvents);
  mEvents.insert(mEvents.end(), mInjected.begin(), mInjected.end());
  // Emptied before events are applied, so one injected from a focus callback below waits for the
  // next step.
  mInjected.clear();

  mInput.BeginFrame();
  for (const InputEvent& e : mEvents) {
    // Recorded before Apply, so events it rejects are kept too.
    if (mRecording) mRecord.Add(clock.frame, clock.time, e);
    if (!mInput.Apply(e))
      Log::Error("Input: the script names \"{0}\", which is not in the input configuration; ignored", e.name);
  }
  mInput.EndFrame(smoothingDelta);

  for (uint8_t focused : mInput.State().FocusChanges()) mRuntime.SendApplicationFocus(focused != 0);
}

}  // namespace engine
