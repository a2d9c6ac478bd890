#pragma once
/*
 * The master bus: the last stage of the mix before the device or a file.
 *
 * A fixed gain (headroom for many sounds at once) and then a look-ahead peak
 * limiter that holds every output sample at or below the ceiling (-1 dBFS by
 * default) without clipping:
 *   req[n]  = min(1, ceiling / peak of frame n)            (gain frame n needs)
 *   hold[n] = min(req[n-L .. n])                           (L = look-ahead)
 *   rel[n]  = min(hold[n], rel[n-1] + (1 - rel[n-1]) * c)  (slow release)
 *   g[n]    = mean(rel[n-L .. n])                          (smooth attack)
 * and frame n-L leaves with gain g[n]. Every rel[k] averaged into g[n] comes
 * from a window that contains frame n-L, so g[n] <= req[n-L]: the ceiling
 * holds exactly, and the gain moves in ramps of L frames, never in steps.
 * Below the ceiling the gain is 1 and the bus is only a delay of L frames:
 * nothing pumps while the mix stays under it.
 *
 * Process() allocates nothing; Configure() sizes the buffers once.
 */
#include <cstdint>
#include <vector>

namespace engine {

class MasterBus {
 public:
  struct Settings {
    float gain = 0.6f;            ///< Linear gain before the limiter: headroom for a crash on top of the engine and tyres.
    float ceiling = 0.8912509f;   ///< Peak limit, linear (-1 dBFS).
    float lookaheadSeconds = 0.002f;
    float releaseSeconds = 0.3f;  ///< Time constant of the gain's recovery.
  };

  void Configure(int sampleRate, const Settings& settings);
  const Settings& GetSettings() const { return mSettings; }
  /// Interleaved stereo, in place. The output lags the input by LatencyFrames().
  void Process(float* stereo, int frames);
  int LatencyFrames() const { return mLookahead; }

  // Measures since Configure().
  float InputPeak() const { return mInputPeak; }    ///< After the gain, before limiting.
  float OutputPeak() const { return mOutputPeak; }
  float LowestGain() const { return mLowestGain; }  ///< Of the limiter, 1 when it never acted.
  int64_t LimitedFrames() const { return mLimitedFrames; }

 private:
  Settings mSettings;
  int mLookahead = 0;  ///< L
  float mReleaseCoef = 0.0f;
  // Delay line of L+1 stereo frames, the sliding minimum (monotonic queue of
  // frame indices over req) and the moving average ring of rel.
  std::vector<float> mDelay;
  std::vector<float> mReq;
  std::vector<int64_t> mMinQueue;
  int mQueueHead = 0, mQueueSize = 0;
  std::vector<float> mRel;
  double mRelSum = 0.0;
  float mRelLast = 1.0f;
  int64_t mFrame = 0;
  float mInputPeak = 0.0f, mOutputPeak = 0.0f, mLowestGain = 1.0f;
  int64_t mLimitedFrames = 0;
};

}  // namespace engine
