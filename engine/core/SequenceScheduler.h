#pragma once
/*
 * Resumes timed sequences at the frame's resumption points (see Runtime.h):
 * after the update phase for next-frame and seconds waits, after rendering
 * for end-of-frame waits. Each sequence is visited at most once per point,
 * so a sequence that waits for the next frame again resumes a frame later.
 */
#include <memory>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {

class Behaviour;
class Runtime;

class SequenceScheduler {
 public:
  explicit SequenceScheduler(Runtime& runtime) : mRuntime(runtime) {}
  ~SequenceScheduler();

  SequenceHandle Start(Behaviour& host, Sequence sequence);
  /// Ends a sequence at its current wait (deferred release if it is running).
  static void Stop(SequenceState& state);

  void ResumeFrameWaits();
  void ResumeEndOfFrame();
  void StopAll();
  /// Sequences that have not finished or been stopped.
  size_t RunningCount() const;

 private:
  void Resume(SequenceState& state);
  void Compact();
  Runtime& mRuntime;
  std::vector<std::shared_ptr<SequenceState>> mAll;
};

}  // namespace engine
