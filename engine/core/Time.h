#pragma once
/*
 * The clock every component reads. Owned by the Runtime, which advances it
 * once per frame and once per fixed step.
 *
 *  - Delta(): scaled frame time; inside a fixed step (or a physics callback)
 *    it is the fixed step length.
 *  - GameTime(): scaled seconds since start-up; inside a fixed step it is the
 *    step's own time (FixedTime()), which advances exactly one step per step.
 *  - UnscaledDelta(), RealtimeSinceStartup(): wall clock, unaffected by the
 *    time scale (camera look-around, real-time cool-downs).
 *  - SinceSceneLoad(): scaled time since the active scene's first frame.
 * The real frame delta is clamped to MaxDelta() (1/3 s by default) before
 * scaling, so a hitch cannot trigger a long burst of fixed steps.
 */
#include <cstdint>

namespace engine {

class Time {
 public:
  float Delta() const { return mInFixedStep ? mFixedDelta : mDelta; }
  float UnscaledDelta() const { return mUnscaledDelta; }
  float FixedDelta() const { return mFixedDelta; }
  /// Game time; the step time inside a fixed step.
  double GameTime() const { return mInFixedStep ? mFixedTime : mTime; }
  float TimeF() const { return static_cast<float>(GameTime()); }
  double FixedTime() const { return mFixedTime; }
  double FrameTime() const { return mTime; }
  double RealtimeSinceStartup() const { return mRealtime; }
  float SinceSceneLoad() const {
    return static_cast<float>(GameTime() - mSceneLoadTime);
  }
  /// 1 in the first frame (the first frame that runs start calls).
  uint64_t FrameCount() const { return mFrameCount; }
  float Scale() const { return mScale; }
  float MaxDelta() const { return mMaxDelta; }
  bool InFixedStep() const { return mInFixedStep; }

  /// Last writer wins; negative values are treated as 0.
  void SetScale(float scale) { mScale = scale > 0.0f ? scale : 0.0f; }
  /// Step length in game seconds; not changed by the time scale.
  void SetFixedDelta(float seconds) { mFixedDelta = seconds > 1e-4f ? seconds : 1e-4f; }
  void SetMaxDelta(float seconds) { mMaxDelta = seconds > 0.0f ? seconds : 0.0f; }

 private:
  friend class Runtime;
  float mDelta = 0.0f;
  float mUnscaledDelta = 0.0f;
  float mFixedDelta = 0.02f;
  float mScale = 1.0f;
  float mMaxDelta = 1.0f / 3.0f;
  double mTime = 0.0;
  double mFixedTime = 0.0;
  double mRealtime = 0.0;
  double mSceneLoadTime = 0.0;
  uint64_t mFrameCount = 0;
  bool mInFixedStep = false;
};

}  // namespace engine
