#pragma once
/*
 * The in-game profiler (F10): over the picture, the last 240 frames' CPU
 * time as a bar graph, each bar stacked by phase (fixed steps, update,
 * render walk, audio, the rest of the frame), with lines at 16.7 and 33.3 ms,
 * and below it the median and worst of the shown frames for each phase in
 * text. The phases are the runtime's own timer (Runtime::LastFrameProfile),
 * the figures the run report (--report) writes.
 *
 * Application::Run records every frame and toggles it on F10. Recording
 * writes into a fixed ring and drawing sorts into fixed arrays, so neither
 * allocates; the text goes through the UI font, loaded on first show.
 */
#include <array>

#include "engine/core/FrameProfile.h"
#include "engine/render/Font.h"

namespace engine {

class Runtime;
class RenderBackend;
class RenderSystem;

class ProfilerOverlay {
 public:
  static constexpr int cFrames = 240;

  ProfilerOverlay() = default;
  ~ProfilerOverlay();
  ProfilerOverlay(const ProfilerOverlay&) = delete;
  ProfilerOverlay& operator=(const ProfilerOverlay&) = delete;

  /// Draws through `runtime`'s render system from now on (while shown).
  void Attach(Runtime& runtime);
  void Record(const FrameProfile& frame);
  void Toggle() { mShown = !mShown; }
  bool Shown() const { return mShown; }
  /// Frames recorded so far, at most cFrames.
  int Count() const { return mCount; }

 private:
  void Draw(RenderBackend& backend);

  std::array<FrameProfile, cFrames> mRing{};
  int mNext = 0, mCount = 0;
  bool mShown = false;
  Runtime* mRuntime = nullptr;
  RenderSystem* mRender = nullptr;
  Font mFont;
  bool mFontTried = false;
  RenderBackend* mFontBackend = nullptr;
};

}  // namespace engine
