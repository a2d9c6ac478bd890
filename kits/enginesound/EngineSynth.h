#pragma once
/*
 * The engine-sound synthesiser: an engine made in real time from a few live
 * inputs, one mono sample at a time.
 *
 * Model (per sample, crank angle theta in turns, a four-stroke cycle being two):
 *  - Firing: cylinder slot k of the firing order fires at theta = 2k / n
 *    (even firing), so the pulse rate is the true firing frequency
 *    rpm / 60 * n / 2. Each firing is an exhaust pressure pulse, an alpha
 *    function (u / w) e^(1 - u / w) over the firing interval u, its width w
 *    narrower with aggressiveness, its height growing with load, with a
 *    per-cylinder strength and a small cycle-to-cycle variation. The pulses of
 *    the two banks of a V engine go to two exhaust pipes, so the firing order
 *    decides how the pulses alternate between them (a cross-plane V8's uneven
 *    alternation is its burble).
 *  - Exhaust: each pipe is a resonator pair (the pipe's first mode and 2.7x
 *    it, band-pass biquads) over the dry pulse, after a DC blocker.
 *  - Intake: noise band-passed around 1.5 kHz, pulsing with the firings,
 *    rising with load and rpm. Mechanical: high-passed noise and a valve
 *    tick per firing, rising with rpm and a little with load.
 *  - Off-load: lifting off above 45 % of the maximum rpm opens a window of
 *    1.5 s in which firings may pop in the exhaust: "prerecorded" plays one of
 *    a bank of pop recordings made once in Configure(), "simulated" rings a
 *    noise burst through a resonator tuned afresh for each pop.
 *  - Shifting cuts the load (ignition cut); reversing adds the whine of a
 *    straight-cut reverse gear whose pitch follows the road speed.
 *  - Interior: the body passes the low end of everything and damps it above
 *    about 900 Hz (two low-passes), with more intake in the mix; exterior is
 *    the full band.
 * The output is soft-clipped into [-1, 1]. Rpm and load are smoothed (20 ms,
 * 40 ms) so a new input each frame never steps the sound.
 *
 * Render() allocates nothing and uses no trigonometry per sample beyond one
 * sine for the gear whine; Configure() sizes everything.
 */
#include <array>
#include <cstdint>
#include <vector>

namespace engine::enginesound {

enum class OffloadMode { Prerecorded = 0, Simulated = 1 };

/// What engine it is (authored once).
struct EngineVoice {
  int cylinders = 4;
  /// 1-based cylinder numbers in firing order; empty: 1..n.
  std::vector<int> firingOrder;
  /// Bank (0 or 1) of each cylinder 1..n; empty: one bank (an inline engine).
  std::vector<int> banks;
  float exhaustHz = 140.0f;  ///< First resonance of the exhaust pipe.
  bool interior = false;
  uint32_t seed = 1;
};

/// The live inputs (every frame).
struct EngineInputs {
  float rpm = 0.0f;
  float maxRpm = 7000.0f;
  bool throttle = false;
  bool shifting = false;
  bool reversing = false;
  float speedKmh = 0.0f;
  float topSpeedKmh = 300.0f;
  float aggressiveness = 0.5f;  ///< 0..1
  OffloadMode offload = OffloadMode::Prerecorded;
};

class EngineSynth {
 public:
  static constexpr int cMaxCylinders = 16;

  /// Sets the engine up for `sampleRate`. False when the voice had to be
  /// mended: cylinders outside 1..16, a firing order that does not name each
  /// cylinder once (the usual order for the count is used), banks other than
  /// 0 and 1 or of the wrong count (one bank), a resonance outside 20..2000 Hz.
  bool Configure(const EngineVoice& voice, int sampleRate);
  void SetInputs(const EngineInputs& inputs);
  /// Writes `frames` samples.
  void Render(float* out, int frames);

  int SampleRate() const { return mRate; }
  int Cylinders() const { return mCylinders; }
  /// Firing frequency of the smoothed rpm (Hz).
  double FiringHz() const { return mRpm / 60.0 * mCylinders / 2.0; }
  /// Exhaust pops since Configure().
  int Pops() const { return mPops; }
  const EngineInputs& Inputs() const { return mIn; }

 private:
  struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    void BandPass(float hz, float q, int rate);
    void LowPass(float hz, float q, int rate);
    void HighPass(float hz, float q, int rate);
    float operator()(float x) {
      const float y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  float Noise();
  float Uniform() { return 0.5f * (Noise() + 1.0f); }
  void Fire(int64_t firing);

  int mRate = 48000;
  int mCylinders = 4;
  std::array<int, cMaxCylinders> mOrder{};   ///< slot -> cylinder index (0-based)
  std::array<int, cMaxCylinders> mBank{};    ///< cylinder -> bank
  std::array<float, cMaxCylinders> mCylGain{};
  bool mInterior = false;
  EngineInputs mIn;

  // State.
  double mTheta = 0.0;  ///< Crank angle, turns in [0, 2).
  double mRpm = 0.0;
  float mLoad = 0.0f;
  float mAggr = 0.5f;
  float mRpmCoef = 0.0f, mLoadCoef = 0.0f, mAggrCoef = 0.0f;
  int64_t mLastFiring = -1;        ///< Index of the last firing (firing intervals since start).
  float mPulseHeight[2][3] = {};   ///< Per bank: heights of the latest three pulses.
  double mPulseAt[2][3] = {};      ///< Their firing positions, in firing intervals.
  uint32_t mRng = 1;
  float mDcIn[2] = {}, mDcOut[2] = {};
  Biquad mPipe[2][2];
  Biquad mIntake, mMech, mCabin, mCabin2, mPopRes;
  float mLastLoadTarget = 0.0f;
  float mCrackleLeft = 0.0f;  ///< s left in the off-load window
  float mTick = 0.0f;
  double mWhinePhase = 0.0;
  int mPops = 0;
  // Pops: a bank of recordings (prerecorded) and the live one.
  static constexpr int cPopRecordings = 4;
  std::vector<float> mPopBank;  ///< cPopRecordings x mPopLength
  int mPopLength = 0;
  int mPopPlaying = -1, mPopPos = 0;
  float mPopGain = 0.0f;
  float mPopEnv = 0.0f, mPopDecay = 0.0f;  ///< simulated pop
};

}  // namespace engine::enginesound
