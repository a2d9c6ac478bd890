#pragma once
/*
 * Timed sequences: behaviour written as steps separated by waits, as C++20
 * coroutines hosted by a Behaviour.
 *
 *   Sequence Blink() {
 *     while (true) { SetLamp(true); co_await Seconds(0.5f); SetLamp(false); co_await NextFrame(); }
 *   }
 *   mBlink = StartSequence(Blink());
 *
 * Rules (the frame loop in Runtime.cpp resumes them):
 *  - StartSequence runs the body synchronously up to its first wait.
 *  - NextFrame(): resumes at the next resumption point (after the update
 *    phase), so in the same frame when started before it.
 *  - Seconds(t): scaled game time measured from when the wait began; always
 *    at least one frame, also for t = 0; overshoot is not carried over.
 *  - EndOfFrame(): resumes after rendering, in the same frame.
 *  - A sequence stops when its host's object becomes inactive in the
 *    hierarchy or the host is destroyed; disabling the host does not stop it.
 */
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;
class Runtime;

enum class SequenceWait { None, NextFrame, Seconds, EndOfFrame };

struct SequenceState {
  std::coroutine_handle<> handle;
  Behaviour* host = nullptr;
  Runtime* runtime = nullptr;
  SequenceWait wait = SequenceWait::None;
  double waitStart = 0.0;      ///< Game time when a seconds-wait began.
  float waitSeconds = 0.0f;
  uint64_t waitFrame = 0;      ///< Frame in which the current wait began.
  bool running = false;        ///< Inside a resume right now.
  bool finished = false;
  bool stopped = false;

  SequenceState() = default;
  SequenceState(const SequenceState&) = delete;
  SequenceState& operator=(const SequenceState&) = delete;
  ~SequenceState();
  bool Done() const { return finished || stopped; }
  /// Frees the coroutine frame (never while it runs).
  void Release();
};

/// The return type of a sequence body.
class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (mHandle) mHandle.destroy();
      mHandle = std::exchange(o.mHandle, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (mHandle) mHandle.destroy();
  }
  Handle Release() { return std::exchange(mHandle, {}); }

 private:
  explicit Sequence(Handle h) : mHandle(h) {}
  Handle mHandle;
};

/// What StartSequence returns. Empty, stale and finished handles are all harmless.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<SequenceState> s) : mState(std::move(s)) {}
  /// True while the sequence has neither finished nor been stopped.
  bool Running() const {
    auto s = mState.lock();
    return s && !s->Done();
  }
  bool IsEmpty() const { return mState.expired() && !Running(); }
  explicit operator bool() const { return Running(); }
  std::shared_ptr<SequenceState> Lock() const { return mState.lock(); }
  void Reset() { mState.reset(); }

 private:
  std::weak_ptr<SequenceState> mState;
};

namespace detail {
/// Records the wait on the sequence's state; the scheduler resumes it.
void BeginWait(SequenceState* state, SequenceWait wait, float seconds);
}

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    detail::BeginWait(h.promise().state, SequenceWait::NextFrame, 0.0f);
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    detail::BeginWait(h.promise().state, SequenceWait::EndOfFrame, 0.0f);
  }
  void await_resume() const noexcept {}
};

/// A reusable wait of scaled seconds; each co_await restarts its own timer.
struct WaitSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    detail::BeginWait(h.promise().state, SequenceWait::Seconds, seconds);
  }
  void await_resume() const noexcept {}
};
inline WaitSeconds Seconds(float s) { return WaitSeconds{s}; }

}  // namespace engine
