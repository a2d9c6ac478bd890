/*
 * Turns an engine description and live inputs into mono samples. Configure() comes first: it sets
 * the filters and smoothing factors and fills the pop bank, and until it has run the smoothed rpm
 * stays 0 and the output silent. SetInputs() then stores cleaned targets, which Render()
 * approaches sample by sample while it advances a count of firings. Each new firing goes through
 * Fire(), which queues an exhaust pulse for one bank and may start a pop that Render() mixes in.
 * One random generator, seeded by the voice, serves all the noise, so the order of draws shapes
 * the result.
 */
#include "kits/enginesound/EngineSynth.h"

#include <algorithm>
#include <cmath>

namespace engine::enginesound {

namespace {
constexpr float cPi = 3.14159265f;
constexpr float cCrackleWindow = 1.5f;   // s of possible pops after a lift-off
constexpr float cCrackleRpm = 0.45f;     // of the maximum rpm, for pops on lift-off
constexpr float cPopSeconds = 0.025f;

/// The usual firing orders; an engine without one fires in cylinder order.
void DefaultOrder(int n, std::array<int, EngineSynth::cMaxCylinders>& order) {
  static constexpr int four[] = {1, 3, 4, 2};
  static constexpr int six[] = {1, 5, 3, 6, 2, 4};
  static constexpr int eight[] = {1, 5, 4, 8, 6, 3, 7, 2};
  static constexpr int twelve[] = {1, 7, 5, 11, 3, 9, 6, 12, 2, 8, 4, 10};
  const int* o = n == 4 ? four : n == 6 ? six : n == 8 ? eight : n == 12 ? twelve : nullptr;
  // The tables are 1-based and the result 0-based: four cylinders give 0, 2, 3, 1. A count without
  // a table gives 0, 1, 2 and so on.
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = o ? o[i] - 1 : i;
}

float SoftClip(float x) {
  // tanh-like, exact at 0, slope 1, saturating at +-1.
  x = std::clamp(x, -3.0f, 3.0f);
  // The clamp is what makes it saturate: at 3 the ratio is 3 * 36 / 108 = 1, and beyond that it
  // would keep growing.
  return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}
}  // namespace

void EngineSynth::Biquad::BandPass(float hz, float q, int rate) {
  const float w = 2.0f * cPi * std::min(hz, 0.45f * rate) / rate, c = std::cos(w), a = std::sin(w) / (2.0f * q);
  const float a0 = 1.0f + a;
  b0 = a / a0, b1 = 0.0f, b2 = -a / a0, a1 = -2.0f * c / a0, a2 = (1.0f - a) / a0;
}
void EngineSynth::Biquad::LowPass(float hz, float q, int rate) {
  const float w = 2.0f * cPi * std::min(hz, 0.45f * rate) / rate, c = std::cos(w), a = std::sin(w) / (2.0f * q);
  const float a0 = 1.0f + a;
  b0 = 0.5f * (1.0f - c) / a0, b1 = (1.0f - c) / a0, b2 = b0, a1 = -2.0f * c / a0, a2 = (1.0f - a) / a0;
}
void EngineSynth::Biquad::HighPass(float hz, float q, int rate) {
  const float w = 2.0f * cPi * std::min(hz, 0.45f * rate) / rate, c = std::cos(w), a = std::sin(w) / (2.0f * q);
  const float a0 = 1.0f + a;
  b0 = 0.5f * (1.0f + c) / a0, b1 = -(1.0f + c) / a0, b2 = b0, a1 = -2.0f * c / a0, a2 = (1.0f - a) / a0;
}

float EngineSynth::Noise() {
  // xorshift32, to [-1, 1)
  mRng ^= mRng << 13;
  mRng ^= mRng >> 17;
  mRng ^= mRng << 5;
  return static_cast<float>(mRng) * (2.0f / 4294967296.0f) - 1.0f;
}

// Each invalid part of the voice is replaced on its own and the valid parts are kept, so the synth
// can run even when this returns false. An empty firing order or bank list is a request for the
// default, not an error.
bool EngineSynth::Configure(const EngineVoice& voice, int sampleRate) {
  bool ok = true;
  mRate = sampleRate >= 8000 && sampleRate <= 384000 ? sampleRate : 48000;
  ok &= mRate == sampleRate;
  mCylinders = voice.cylinders;
  if (mCylinders < 1 || mCylinders > cMaxCylinders) {
    mCylinders = 4;
    ok = false;
  }
  const int n = mCylinders;
  // The firing order must name every cylinder once.
  bool orderOk = static_cast<int>(voice.firingOrder.size()) == n;
  // With n entries, all in range and none repeated, each cylinder is named once. An order such as
  // 1, 3, 3, 2 fails at its third entry, after mOrder was partly written; DefaultOrder() then
  // overwrites all n slots.
  std::array<bool, cMaxCylinders> seen{};
  for (int i = 0; orderOk && i < n; ++i) {
    const int c = voice.firingOrder[static_cast<size_t>(i)] - 1;
    orderOk = c >= 0 && c < n && !seen[static_cast<size_t>(c)];
    if (orderOk) seen[static_cast<size_t>(c)] = true, mOrder[static_cast<size_t>(i)] = c;
  }
  if (!orderOk) {
    DefaultOrder(n, mOrder);
    ok &= voice.firingOrder.empty();
  }
  bool banksOk = static_cast<int>(voice.banks.size()) == n;
  for (int i = 0; banksOk && i < n; ++i) banksOk = voice.banks[static_cast<size_t>(i)] == 0 || voice.banks[static_cast<size_t>(i)] == 1;
  for (int i = 0; i < n; ++i) mBank[static_cast<size_t>(i)] = banksOk ? voice.banks[static_cast<size_t>(i)] : 0;
  ok &= banksOk || voice.banks.empty();
  float exhaustHz = voice.exhaustHz;
  // Written as a negated range test so that NaN fails it too.
  if (!(exhaustHz >= 20.0f && exhaustHz <= 2000.0f)) {
    exhaustHz = 140.0f;
    ok = false;
  }
  mInterior = voice.interior;
  mRng = voice.seed * 2654435761u + 1u;
  // A state of zero would stay zero under the xor shifts, and Noise() would return -1 for ever.
  if (mRng == 0) mRng = 1;
  // Each cylinder burns a little differently (+-8 %).
  for (int i = 0; i < n; ++i) mCylGain[static_cast<size_t>(i)] = 1.0f + 0.08f * Noise();

  // One-pole smoothing factors: at 48 kHz the rpm factor is 1 - e^(-1/960), about 0.00104, which
  // covers 63 % of a step in 20 ms.
  mRpmCoef = 1.0f - std::exp(-1.0f / (0.02f * mRate));
  mLoadCoef = 1.0f - std::exp(-1.0f / (0.04f * mRate));
  mAggrCoef = 1.0f - std::exp(-1.0f / (0.1f * mRate));
  for (int b = 0; b < 2; ++b) {
    // The second bank's pipe is a little longer.
    const float f = exhaustHz * (b == 0 ? 1.0f : 0.93f);
    mPipe[b][0].BandPass(f, 2.5f, mRate);
    mPipe[b][1].BandPass(2.7f * f, 3.0f, mRate);
  }
  mIntake.BandPass(1500.0f, 1.2f, mRate);
  mMech.HighPass(3000.0f, 0.7f, mRate);
  mCabin.LowPass(900.0f, 0.7f, mRate);
  mCabin2.LowPass(900.0f, 0.7f, mRate);

  // The pop recordings: a noise burst ringing in the pipe, with a thump.
  mPopLength = static_cast<int>(cPopSeconds * mRate);
  // At 48 kHz a recording is 0.025 * 48000 = 1200 samples, so the bank holds 4800 and recording r
  // starts at r * 1200.
  mPopBank.assign(static_cast<size_t>(cPopRecordings * mPopLength), 0.0f);
  for (int r = 0; r < cPopRecordings; ++r) {
    Biquad ring;
    ring.BandPass(700.0f + 350.0f * r, 2.0f, mRate);
    const float tau = (0.003f + 0.0012f * r) * mRate;
    float peak = 0.0f;
    for (int i = 0; i < mPopLength; ++i) {
      const float t = static_cast<float>(i);
      // The envelope rises linearly over 0.4 ms, so the burst starts without a click, while it
      // decays with time constant tau.
      const float env = std::exp(-t / tau) * std::min(1.0f, t / (0.0004f * mRate));
      const float thump = 0.6f * std::sin(2.0f * cPi * 90.0f * t / mRate) * std::exp(-t / (2.5f * tau));
      const float v = ring(Noise() * env * 3.0f) + thump * env;
      mPopBank[static_cast<size_t>(r * mPopLength + i)] = v;
      peak = std::max(peak, std::fabs(v));
    }
    // Scales each recording to a peak of 1, so that mPopGain alone sets its loudness; the floor
    // avoids dividing by zero.
    for (int i = 0; i < mPopLength; ++i) mPopBank[static_cast<size_t>(r * mPopLength + i)] /= std::max(peak, 1e-6f);
  }
  mTheta = 0.0;
  mRpm = 0.0;
  mLoad = 0.0f;
  // With -1 here, the first rendered sample counts as a new firing, number 0.
  mLastFiring = -1;
  for (auto& bank : mPulseHeight) std::fill(std::begin(bank), std::end(bank), 0.0f);
  // A position this far back gives an age past the cutoff in Render(), so unused pulse slots add
  // nothing.
  for (auto& bank : mPulseAt) std::fill(std::begin(bank), std::end(bank), -1e9);
  mPopPlaying = -1;
  mPopEnv = 0.0f;
  mCrackleLeft = 0.0f;
  mPops = 0;
  return ok;
}

void EngineSynth::SetInputs(const EngineInputs& in) {
  // Must be read before mIn is overwritten, since the lift-off is found by comparing the old state
  // with the new.
  const bool wasOn = mIn.throttle && !mIn.shifting;
  mIn = in;
  auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  mIn.rpm = std::clamp(finite(in.rpm, 0.0f), 0.0f, 20000.0f);
  // The lower limits here and on the top speed keep the divisions in Fire() and Render() away from
  // zero.
  mIn.maxRpm = std::clamp(finite(in.maxRpm, 7000.0f), 1000.0f, 20000.0f);
  mIn.speedKmh = std::max(finite(in.speedKmh, 0.0f), 0.0f);
  mIn.topSpeedKmh = std::max(finite(in.topSpeedKmh, 300.0f), 1.0f);
  mIn.aggressiveness = std::clamp(finite(in.aggressiveness, 0.5f), 0.0f, 1.0f);
  // A lift-off at speed opens the window for exhaust pops (a gear change too: the ignition cut).
  const bool on = mIn.throttle && !mIn.shifting;
  // With a maximum of 7000 rpm the window opens only above 3150 rpm. The raw input is compared,
  // not the smoothed rpm.
  if (wasOn && !on && mIn.rpm > cCrackleRpm * mIn.maxRpm) mCrackleLeft = cCrackleWindow;
  if (on) mCrackleLeft = 0.0f;
}

void EngineSynth::Fire(int64_t firing) {
  // With four cylinders in the order 1, 3, 4, 2, firing 6 falls in slot 2, which is cylinder 4
  // (index 3).
  const int slot = static_cast<int>(firing % mCylinders);
  const int cyl = mOrder[static_cast<size_t>(slot)];
  const int bank = mBank[static_cast<size_t>(cyl)];
  float* h = mPulseHeight[bank];
  double* at = mPulseAt[bank];
  // Oldest first, or the newer pulse would be copied over both. Three per bank suffice: a pulse
  // three firings old at the widest width, 0.24, has u = 12.5 and is down to about 0.0001 of its
  // height.
  h[2] = h[1], h[1] = h[0];
  at[2] = at[1], at[1] = at[0];
  const float variation = (0.06f - 0.03f * mLoad) * Noise();
  h[0] = (0.35f + 0.65f * mLoad) * mCylGain[static_cast<size_t>(cyl)] * (1.0f + variation);
  at[0] = static_cast<double>(firing);
  mTick = 1.0f;
  // Unburnt fuel meeting the hot exhaust after a lift-off.
  if (mCrackleLeft > 0.0f && mLoad < 0.2f) {
    // After a lift-off from full load the smoothed load takes about 64 ms to fall below 0.2, so
    // pops start slightly late. With aggressiveness 0.5, a full window and r = 0.6, the chance per
    // firing is 0.295 * 0.9, about 0.27, and it shrinks as the window runs out.
    const float r = static_cast<float>(mRpm) / mIn.maxRpm;
    const float chance = (0.12f + 0.35f * mAggr) * (mCrackleLeft / cCrackleWindow) * std::min(1.0f, 1.5f * r);
    if (Uniform() < chance) {
      ++mPops;
      if (mIn.offload == OffloadMode::Prerecorded) {
        // The remainder keeps the index in 0..3 even if Uniform() comes out as exactly 1. A new
        // pop replaces one still playing.
        mPopPlaying = static_cast<int>(Uniform() * cPopRecordings) % cPopRecordings;
        mPopPos = 0;
        mPopGain = 0.5f + 0.5f * Uniform();
      } else {
        mPopRes.BandPass(600.0f + 1400.0f * Uniform(), 3.0f, mRate);
        mPopEnv = 0.6f + 0.4f * Uniform();
        mPopDecay = std::exp(-1.0f / ((0.003f + 0.006f * Uniform()) * mRate));
      }
    }
  }
}

void EngineSynth::Render(float* out, int frames) {
  const float loadTarget = mIn.throttle && !mIn.shifting ? 1.0f : 0.0f;
  // Four cylinders at 6000 rpm fire 200 times a second, which at 48 kHz is 0.00417 per sample, or
  // one firing every 240 samples.
  const double perSample = static_cast<double>(mCylinders) / 2.0 / 60.0 / mRate;  // firing intervals per rpm and sample
  const float speedFrac = std::min(1.0f, mIn.speedKmh / mIn.topSpeedKmh);
  const float whineHz = 200.0f + 1600.0f * speedFrac;
  const float whineAmp = mIn.reversing ? 0.05f : 0.006f * speedFrac;
  const double whineStep = static_cast<double>(whineHz) / mRate;
  const float popStep = 1.0f / mRate;
  for (int i = 0; i < frames; ++i) {
    mRpm += (mIn.rpm - mRpm) * mRpmCoef;
    mLoad += (loadTarget - mLoad) * mLoadCoef;
    mAggr += (mIn.aggressiveness - mAggr) * mAggrCoef;
    mTheta += mRpm * perSample;  // in firing intervals
    // mTheta is not wrapped, so its floor numbers the firings since Configure() and a pulse's age
    // is a plain difference.
    const int64_t firing = static_cast<int64_t>(std::floor(mTheta));
    // No firing is skipped: even 16 cylinders at 20000 rpm and a rate of 8000 advance only 0.33
    // intervals per sample.
    if (firing != mLastFiring) {
      mLastFiring = firing;
      Fire(firing);
    }
    const float r = std::min(1.0f, static_cast<float>(mRpm) / mIn.maxRpm);
    // Exhaust pulses per bank: alpha functions of width w firing intervals.
    const float w = 0.24f - 0.16f * mAggr;
    float exhaust = 0.0f, pulses = 0.0f;
    for (int b = 0; b < 2; ++b) {
      float p = 0.0f;
      for (int k = 0; k < 3; ++k) {
        // The pulse peaks at its full height when u = 1. With aggressiveness 0.5, w is 0.16, so at
        // 200 firings a second the peak comes 0.8 ms after the firing.
        const float u = static_cast<float>(mTheta - mPulseAt[b][k]) / w;
        if (u > 0.0f && u < 40.0f) p += mPulseHeight[b][k] * u * std::exp(1.0f - u);
      }
      pulses += p;
      // DC blocker at about 25 Hz, then the pipe's two modes.
      const float dry = p - mDcIn[b] + 0.9967f * mDcOut[b];
      mDcIn[b] = p;
      mDcOut[b] = dry;
      exhaust += 0.5f * dry + (1.2f + mAggr) * mPipe[b][0](dry) + 0.5f * mPipe[b][1](dry);
    }
    const float intake = mIntake(Noise()) * (0.04f + 0.3f * mLoad) * r * (0.6f + 0.8f * std::min(pulses, 1.0f));
    // The valve tick fades per sample, to under 1 % after 56 samples.
    mTick *= 0.92f;
    const float mech = mMech(Noise()) * (0.01f + 0.05f * r) * (0.7f + 0.3f * mLoad) + 0.03f * r * mTick * Noise();
    float pop = 0.0f;
    if (mPopPlaying >= 0) {
      pop = mPopGain * mPopBank[static_cast<size_t>(mPopPlaying * mPopLength + mPopPos)];
      if (++mPopPos >= mPopLength) mPopPlaying = -1;
    }
    // Below this level the simulated pop counts as over and its resonator is no longer run.
    if (mPopEnv > 1e-4f) {
      pop += 2.0f * mPopRes(Noise() * mPopEnv);
      mPopEnv *= mPopDecay;
    }
    if (mCrackleLeft > 0.0f) mCrackleLeft -= popStep;
    mWhinePhase += whineStep;
    // One subtraction is enough, as the step is at most 1800 / 8000 of a turn; wrapping keeps the
    // sine's float argument small and precise.
    if (mWhinePhase >= 1.0) mWhinePhase -= 1.0;
    const float whine = whineAmp * std::sin(2.0f * cPi * static_cast<float>(mWhinePhase));
    float y;
    if (mInterior) {
      // The body passes the exhaust's low end and damps everything above ~1 kHz.
      y = mCabin2(mCabin(0.6f * exhaust + 1.2f * intake + mech + 0.4f * pop)) + 1.5f * whine;
    } else {
      y = 0.55f * exhaust + intake + mech + 0.8f * pop + whine;
    }
    // Below 200 rpm the engine is stopping: its sound fades with the speed.
    const float gate = std::min(1.0f, static_cast<float>(mRpm) / 200.0f);
    out[i] = SoftClip(1.6f * y * gate);
  }
}

}  // namespace engine::enginesound
