/*
 * Turns each block of mixed stereo into a delayed copy whose peaks are held under a ceiling by a
 * gain worked out ahead of time. Configure() sizes the rings and resets the measures; Process()
 * then takes each frame from required gain through windowed minimum, release and average to the
 * delayed output. This state carries over between calls, so a sound may span blocks, and
 * configuring again drops the audio still in the delay line.
 */
#include "engine/audio/MasterBus.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MasterBus::Configure(int sampleRate, const Settings& settings) {
  mSettings = settings;
  // A bad gain becomes 1, not the default in Settings. The negated test on the next line also
  // catches a NaN ceiling.
  if (!std::isfinite(mSettings.gain) || mSettings.gain < 0.0f) mSettings.gain = 1.0f;
  if (!(mSettings.ceiling > 0.0f) || !std::isfinite(mSettings.ceiling)) mSettings.ceiling = 0.8912509f;
  const int rate = std::max(sampleRate, 1);
  // At least one frame, because Process() takes a remainder by it. At 48000 Hz, 0.002 s gives 96
  // frames and a window of 97.
  mLookahead = std::max(1, static_cast<int>(std::lround(std::max(mSettings.lookaheadSeconds, 0.0f) * rate)));
  const float release = std::max(mSettings.releaseSeconds, 1e-3f);
  mReleaseCoef = 1.0f - std::exp(-1.0f / (release * static_cast<float>(rate)));
  const size_t window = static_cast<size_t>(mLookahead) + 1;
  mDelay.assign(static_cast<size_t>(mLookahead) * 2, 0.0f);
  mReq.assign(window, 1.0f);
  mMinQueue.assign(window, 0);
  mQueueHead = mQueueSize = 0;
  mRel.assign(window, 1.0f);
  // Must match the sum of mRel, here all ones, so that the first average is 1.
  mRelSum = static_cast<double>(window);
  mRelLast = 1.0f;
  mFrame = 0;
  mInputPeak = mOutputPeak = 0.0f;
  mLowestGain = 1.0f;
  mLimitedFrames = 0;
}

void MasterBus::Process(float* stereo, int frames) {
  if (mDelay.empty()) Configure(48000, mSettings);
  const int64_t window = mLookahead + 1;
  const float ceiling = mSettings.ceiling;
  for (int i = 0; i < frames; ++i) {
    float l = stereo[2 * i] * mSettings.gain;
    float r = stereo[2 * i + 1] * mSettings.gain;
    if (!std::isfinite(l)) l = 0.0f;
    if (!std::isfinite(r)) r = 0.0f;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    mInputPeak = std::max(mInputPeak, peak);
    const float req = peak > ceiling ? ceiling / peak : 1.0f;
    const int64_t n = mFrame++;
    const size_t slot = static_cast<size_t>(n % window);
    // Sliding minimum of req over the last L+1 frames.
    mReq[slot] = req;
    // An older frame whose req is not below the new one can never be the minimum again, because
    // the new frame stays in the window longer.
    while (mQueueSize > 0) {
      const int back = (mQueueHead + mQueueSize - 1) % static_cast<int>(window);
      if (mReq[static_cast<size_t>(mMinQueue[static_cast<size_t>(back)] % window)] < req) break;
      --mQueueSize;
    }
    mMinQueue[static_cast<size_t>((mQueueHead + mQueueSize) % static_cast<int>(window))] = n;
    ++mQueueSize;
    while (mMinQueue[static_cast<size_t>(mQueueHead)] <= n - window) {
      mQueueHead = (mQueueHead + 1) % static_cast<int>(window);
      --mQueueSize;
    }
    const float hold = mReq[static_cast<size_t>(mMinQueue[static_cast<size_t>(mQueueHead)] % window)];
    // A drop is taken at once, a rise only by a fraction of the distance left to 1.
    const float rel = std::min(hold, mRelLast + (1.0f - mRelLast) * mReleaseCoef);
    mRelLast = rel;
    // The slot still holds the value from one window ago, so it must be subtracted before it is
    // overwritten.
    mRelSum += static_cast<double>(rel) - mRel[slot];
    mRel[slot] = rel;
    // The running sum drifts by rounding; resum once per window.
    if (slot == 0) {
      double sum = 0.0;
      for (float v : mRel) sum += v;
      mRelSum = sum;
    }
    const float gain = std::min(1.0f, static_cast<float>(mRelSum / static_cast<double>(window)));
    // Frame n-L leaves the delay line; frame n takes its place.
    const size_t d = static_cast<size_t>(n % mLookahead);
    const float outL = mDelay[2 * d], outR = mDelay[2 * d + 1];
    mDelay[2 * d] = l;
    mDelay[2 * d + 1] = r;
    // Bounds the output even when rounding in the running sum leaves the gain slightly high.
    float yl = std::clamp(outL * gain, -ceiling, ceiling);
    float yr = std::clamp(outR * gain, -ceiling, ceiling);
    if (gain < 0.9999f) ++mLimitedFrames;
    mLowestGain = std::min(mLowestGain, gain);
    mOutputPeak = std::max(mOutputPeak, std::max(std::fabs(yl), std::fabs(yr)));
    stereo[2 * i] = yl;
    stereo[2 * i + 1] = yr;
  }
}

}  // namespace engine
