#include "engine/input/ScriptedInputBackend.h"

namespace engine {

void ScriptedInputBackend::Poll(const InputClock& clock, std::vector<InputEvent>& out) {
  // Time stamps are compared with a margin far below a frame, so a stamp
  // written as 0.1 catches the frame whose summed start time is 0.0999999.
  constexpr double cTimeMargin = 1e-6;
  while (mNext < mTimeline.events.size()) {
    const TimedInputEvent& e = mTimeline.events[mNext];
    const bool due = e.byFrame ? e.frame <= clock.frame : e.time <= clock.time + cTimeMargin;
    if (!due) break;
    out.push_back(e.event);
    ++mNext;
  }
}

}  // namespace engine
