/*
 * Drives coroutine sequences for their host behaviours. Start takes the coroutine over from its
 * Sequence, shares the state between the host and the scheduler's list, and runs the body to its
 * first wait. Each wait is recorded in the state through BeginWait, and the two resume passes pick
 * the states whose wait is due. Release frees the coroutine frame of a finished or stopped
 * sequence.
 */
#include "engine/core/SequenceScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

SequenceState::~SequenceState() {
  running = false;
  Release();
}

void SequenceState::Release() {
  if (handle && !running) {
    handle.destroy();
    handle = {};
  }
}

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Sequence on '{0}' ended by an exception: {1}", state && state->host ? state->host->Name() : "?",
               e.what());
  } catch (...) {
    Log::Error("Sequence on '{0}' ended by an exception", state && state->host ? state->host->Name() : "?");
  }
}

namespace detail {
void BeginWait(SequenceState* state, SequenceWait wait, float seconds) {
  const Time& time = state->runtime->GetTime();
  state->wait = wait;
  state->waitSeconds = seconds;
  state->waitStart = time.GameTime();
  state->waitFrame = time.FrameCount();
}
}  // namespace detail

SequenceScheduler::~SequenceScheduler() { StopAll(); }

SequenceHandle SequenceScheduler::Start(Behaviour& host, Sequence sequence) {
  auto handle = sequence.Release();
  if (!handle) return {};
  auto state = std::make_shared<SequenceState>();
  state->handle = handle;
  state->host = &host;
  state->runtime = &mRuntime;
  // Needed before the first resume, since the awaiters reach the state only through the promise.
  handle.promise().state = state.get();
  std::erase_if(host.mSequences, [](const auto& s) { return s->Done(); });
  host.mSequences.push_back(state);
  mAll.push_back(state);
  SequenceHandle result{state};
  Resume(*state);  // synchronously up to the first wait
  return result;
}

void SequenceScheduler::Stop(SequenceState& state) {
  if (state.Done()) return;
  state.stopped = true;
  // When a sequence stops itself, Release does nothing because the body is still running; Resume
  // frees the frame once control comes back.
  state.Release();
}

void SequenceScheduler::Resume(SequenceState& state) {
  if (state.Done() || !state.handle) return;
  state.wait = SequenceWait::None;
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.handle.done()) state.finished = true;
  if (state.Done()) state.Release();
}

void SequenceScheduler::ResumeFrameWaits() {
  const Time& time = mRuntime.GetTime();
  // Taken up front, so sequences started during this pass are appended behind the count and not
  // resumed again here.
  const size_t count = mAll.size();
  for (size_t i = 0; i < count; ++i) {
    SequenceState& s = *mAll[i];
    if (s.Done()) continue;
    if (s.wait == SequenceWait::NextFrame) {
      Resume(s);
    } else if (s.wait == SequenceWait::Seconds && time.FrameCount() > s.waitFrame &&
               time.GameTime() - s.waitStart >= static_cast<double>(s.waitSeconds)) {
      // Seconds(0.5) begun at 10.0 still waits at 10.4 and resumes at 10.6; a new wait then counts
      // from 10.6. The frame check makes Seconds(0) wait for a later frame.
      Resume(s);
    }
  }
  Compact();
}

void SequenceScheduler::ResumeEndOfFrame() {
  const size_t count = mAll.size();
  for (size_t i = 0; i < count; ++i) {
    SequenceState& s = *mAll[i];
    if (!s.Done() && s.wait == SequenceWait::EndOfFrame) Resume(s);
  }
  // Removal waits until the loop is over, as erasing inside it would shift the indices.
  Compact();
}

void SequenceScheduler::StopAll() {
  for (auto& s : mAll) Stop(*s);
  mAll.clear();
}

size_t SequenceScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(mAll.begin(), mAll.end(), [](const auto& s) { return !s->Done(); }));
}

void SequenceScheduler::Compact() {
  std::erase_if(mAll, [](const auto& s) { return s->Done(); });
}

}  // namespace engine
