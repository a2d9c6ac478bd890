#pragma once
/*
 * Feeds the frame's pointers from the input layer into the UI event system:
 * every touch as a finger (pressed until it ends or is cancelled) and, unless
 * the mouse already acts as touch 0 (--mobile), the mouse as the mouse
 * pointer. Runs in the input phase right after the InputSystem, so the UI
 * routes this frame's pointers in the same frame. Also keeps the UI's screen
 * size in step with the window.
 */
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class UiInputBridge final : public RuntimeSystem {
 public:
  UiInputBridge(Runtime& runtime, bool mouseIsTouch) : mRuntime(runtime), mMouseIsTouch(mouseIsTouch) {}
  void OnInputPhase() override;

 private:
  Runtime& mRuntime;
  bool mMouseIsTouch;
  std::vector<ui::PointerSample> mSamples;  ///< Reused every frame.
};

}  // namespace engine
