#pragma once
/*
 * The frame loop's input step (step 1 of a frame, before time advances and
 * before the fixed steps): polls the backends, records their events when
 * asked, rebuilds the runtime's Input from them, then delivers focus changes
 * to every behaviour (OnApplicationFocus).
 *
 * The application adds one with the SDL backend (or a scripted one for
 * --input); Input::Of() adds one without devices when a runtime has none, so
 * components and tests always have input to read.
 *
 * Key smoothing advances by the previous frame's real delta (clamped to the
 * runtime's maximum delta), since this step runs before the new delta is
 * known; the first frame uses 1/60 s. With the fixed 1/60 s frames of
 * headless runs this is exactly the frame time.
 */
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputTimeline.h"

namespace engine {

class InputSystem : public RuntimeSystem {
 public:
  /// Bindings from the asset "input.json" (the built-in ones when it is missing or malformed).
  explicit InputSystem(Runtime& runtime);
  InputSystem(Runtime& runtime, const InputConfig& config);
  ~InputSystem() override;

  /// The runtime's input system, added (without backends) when missing.
  static InputSystem& Of(Runtime& runtime);

  Input& GetInput() { return mInput; }
  const Input& GetInput() const { return mInput; }
  const InputConfig& Config() const { return mInput.Config(); }

  /// Backends are polled in the order added.
  void AddBackend(std::unique_ptr<InputBackend> backend);
  template <class T>
  T* FindBackend() const {
    for (const auto& b : mBackends)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  /// Queues an event for the next frame, after the backends' events.
  void Inject(const InputEvent& event) { mInjected.push_back(event); }
  /// The left mouse button acts as a touch (--mobile on a desktop).
  void SetMouseTouches(bool on) { mInput.SetMouseTouches(on); }

  /// Records every event applied from now on, stamped with its frame and time.
  void StartRecording() { mRecording = true; }
  void StopRecording() { mRecording = false; }
  bool IsRecording() const { return mRecording; }
  const InputTimeline& Recording() const { return mRecord; }
  bool SaveRecording(const std::filesystem::path& file) const { return mRecord.SaveFile(file); }

  /// The events applied in this frame's input step, in order (valid until the next one).
  const std::vector<InputEvent>& FrameEvents() const { return mEvents; }

  /// Input frames run so far (the current one during a frame).
  uint64_t Frame() const { return mFrame; }

  void OnInputPhase() override;
  /// The input step of a paused application (focus lost): polls and applies
  /// events and delivers focus changes like a frame's input step, with no key
  /// smoothing, while game time stands still. `realSeconds` is the time this
  /// paused frame stood for; it moves the clock time-stamped script events
  /// are compared with (game time plus the time spent paused).
  void PollPaused(float realSeconds);
  /// Seconds of paused frames so far.
  double PausedTime() const { return mPausedTime; }

 private:
  void Poll(float smoothingDelta);

  Runtime& mRuntime;
  Input mInput;
  std::vector<std::unique_ptr<InputBackend>> mBackends;
  std::vector<InputEvent> mEvents;
  std::vector<InputEvent> mInjected;
  InputTimeline mRecord;
  bool mRecording = false;
  uint64_t mFrame = 0;
  double mPausedTime = 0.0;
};

}  // namespace engine
