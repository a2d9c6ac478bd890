#pragma once
/*
 * Plays an input timeline as if a person were at the keyboard: each poll
 * hands over, in file order, every event whose stamp has been reached
 * (frame stamp <= this frame, or time stamp <= this frame's start time). An
 * event stamped earlier than the one before it follows that one at once.
 * Used by `rovan --input FILE`, demos and scenario tests.
 */
#include "engine/input/InputBackend.h"
#include "engine/input/InputTimeline.h"

namespace engine {

class ScriptedInputBackend : public InputBackend {
 public:
  explicit ScriptedInputBackend(InputTimeline timeline) : mTimeline(std::move(timeline)) {}

  void Poll(const InputClock& clock, std::vector<InputEvent>& out) override;
  bool Finished() const { return mNext >= mTimeline.events.size(); }
  const InputTimeline& Timeline() const { return mTimeline; }

 private:
  InputTimeline mTimeline;
  size_t mNext = 0;
};

}  // namespace engine
