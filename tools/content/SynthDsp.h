#pragma once
/*
 * The building blocks of the sound generators (SoundSynth.cpp for engines,
 * SoundEffects.cpp for the rest): a deterministic exponential, a sine
 * table, a seeded random generator, biquad filters, loop-safe filtering and
 * a few envelopes. Inline, for those two files only.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/DetMath.h"
#include "tools/content/SoundSynth.h"

namespace engine::content::synth {

inline constexpr double cPi = 3.14159265358979323846;
inline constexpr double cSr = cSampleRate;

// --- Deterministic maths ---

/// e^x from +, -, *, / and ldexp (exact): x = k ln2 + r with |r| <= ln2/2,
/// then a Taylor series whose 18th term is below 1e-20.
inline double DetExp(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  constexpr double cLn2 = 0.69314718055994530942;
  const double k = std::nearbyint(x / cLn2);
  const double r = x - k * cLn2;
  double term = 1.0, sum = 1.0;
  for (int i = 1; i <= 18; ++i) {
    term *= r / static_cast<double>(i);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

/// sin(2 pi t) from a table with linear interpolation: 8192 entries give an
/// error below 8e-8, far under a 16-bit step (3e-5).
class SineTable {
 public:
  SineTable() {
    for (int i = 0; i <= cSize; ++i) mTable[i] = DetSin(2.0 * cPi * i / cSize);
  }
  double operator()(double cycles) const {
    const double f = cycles - std::floor(cycles);
    const double x = f * cSize;
    const int i = std::min(static_cast<int>(x), cSize - 1);
    const double a = x - i;
    return mTable[i] + (mTable[i + 1] - mTable[i]) * a;
  }

 private:
  static constexpr int cSize = 8192;
  double mTable[cSize + 1];
};

inline const SineTable& Sin2Pi() {
  static const SineTable table;
  return table;
}

/// xorshift64*: uniform draws in [0, 1) and [-1, 1).
class Rng {
 public:
  explicit Rng(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (mState == 0) mState = 1;
  }
  double Uniform() {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return static_cast<double>((mState * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
  }
  double Signed() { return 2.0 * Uniform() - 1.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t mState;
};

/// RBJ-cookbook biquad (direct form I).
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double hz, double q) { Set(kind, hz, q); }
  void Set(Kind kind, double hz, double q) {
    const double w = 2.0 * cPi * std::clamp(hz, 10.0, 0.45 * cSr) / cSr;
    const double cw = DetCos(w), sw = DetSin(w);
    const double alpha = sw / (2.0 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::LowPass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        break;
      case Kind::HighPass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        break;
      case Kind::BandPass:  // 0 dB peak gain
        b0 = alpha, b1 = 0, b2 = -alpha;
        break;
    }
    const double a0 = 1 + alpha;
    mB0 = b0 / a0, mB1 = b1 / a0, mB2 = b2 / a0, mA1 = -2 * cw / a0, mA2 = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
    mX2 = mX1, mX1 = x, mY2 = mY1, mY1 = y;
    return y;
  }

 private:
  double mB0 = 0, mB1 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
  double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

using Buffer = std::vector<double>;

inline size_t Frames(double seconds) { return static_cast<size_t>(std::llround(seconds * cSr)); }

inline Buffer WhiteNoise(size_t n, Rng& rng) {
  Buffer b(n);
  for (double& s : b) s = rng.Signed();
  return b;
}

/// Filters a loop as if it had been playing forever: the filter first runs
/// over the loop's tail (its state then is the state a repeat would bring),
/// then over the loop itself. The filters here decay within a few thousand
/// samples, so the start continues the end to well below a 16-bit step.
inline void FilterLoop(Buffer& b, Biquad f) {
  const size_t warm = std::min<size_t>(b.size(), 16384);
  for (size_t i = b.size() - warm; i < b.size(); ++i) f(b[i]);
  for (double& s : b) s = f(s);
}

inline void FilterOnce(Buffer& b, Biquad f) {
  for (double& s : b) s = f(s);
}

/// Band-passed noise for loops (seamless) or one-shots.
inline Buffer BandNoise(size_t n, Rng& rng, Biquad::Kind kind, double hz, double q, bool loop) {
  Buffer b = WhiteNoise(n, rng);
  if (loop) {
    FilterLoop(b, Biquad(kind, hz, q));
  } else {
    FilterOnce(b, Biquad(kind, hz, q));
  }
  return b;
}

/// Slow periodic level changes for a loop: 1 + depth x a sum of sines with
/// whole cycle counts in [minCycles, maxCycles] over the loop.
inline Buffer LoopWobble(size_t n, Rng& rng, int minCycles, int maxCycles, int count, double depth) {
  Buffer w(n, 1.0);
  const SineTable& sin = Sin2Pi();
  for (int k = 0; k < count; ++k) {
    const int cycles = minCycles + static_cast<int>(rng.Uniform() * (maxCycles - minCycles + 1));
    const double phase = rng.Uniform();
    const double amp = depth * rng.Range(0.4, 1.0) / count;
    for (size_t i = 0; i < n; ++i) w[i] += amp * sin(phase + static_cast<double>(cycles) * i / n);
  }
  return w;
}

/// Adds a damped sine a e^(-t/tau) sin(2 pi f t) starting at `at`; in a loop
/// the tail wraps to the start.
inline void AddPing(Buffer& b, size_t at, double hz, double tau, double amp, bool wrap) {
  const SineTable& sin = Sin2Pi();
  const size_t len = std::min(b.size(), Frames(6.0 * tau) + 1);
  const double decay = DetExp(-1.0 / (tau * cSr));
  double env = amp;
  for (size_t i = 0; i < len; ++i, env *= decay) {
    size_t j = at + i;
    if (j >= b.size()) {
      if (!wrap) break;
      j -= b.size();
    }
    b[j] += env * sin(hz * static_cast<double>(i) / cSr);
  }
}

/// A short noise burst with an exponential decay (clicks, cracks, knocks).
inline void AddBurst(Buffer& b, size_t at, double tau, double amp, Rng& rng, Biquad filter, bool wrap) {
  const size_t len = std::min(b.size(), Frames(6.0 * tau) + 1);
  const double decay = DetExp(-1.0 / (tau * cSr));
  double env = amp;
  for (size_t i = 0; i < len; ++i, env *= decay) {
    size_t j = at + i;
    if (j >= b.size()) {
      if (!wrap) break;
      j -= b.size();
    }
    b[j] += env * filter(rng.Signed());
  }
}

/// A thump: a sine whose pitch falls from hz x (1 + drop) to hz, decaying with tau.
inline void AddThump(Buffer& b, size_t at, double hz, double drop, double tau, double amp) {
  const SineTable& sin = Sin2Pi();
  const double decay = DetExp(-1.0 / (tau * cSr));
  const double glide = DetExp(-1.0 / (0.25 * tau * cSr));
  double env = amp, bend = drop, phase = 0.0;
  for (size_t j = at; j < b.size() && env > 1e-6 * amp; ++j, env *= decay, bend *= glide) {
    phase += hz * (1.0 + bend) / cSr;
    b[j] += env * sin(phase);
  }
}

inline void Scale(Buffer& b, double gain) {
  for (double& s : b) s *= gain;
}

inline void Mix(Buffer& into, const Buffer& from, double gain) {
  for (size_t i = 0; i < into.size() && i < from.size(); ++i) into[i] += gain * from[i];
}

/// A one-shot's edges: a 2 ms fade-in and a fade-out over the last `tail` seconds.
inline void Edges(Buffer& b, double tail = 0.01) {
  const size_t in = std::min(b.size(), Frames(0.002));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<double>(i) / in;
  const size_t out = std::min(b.size(), Frames(tail));
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / out;
}

inline SoundClipData Finish(const std::string& name, Buffer b, double peak, bool loop) {
  double max = 0.0;
  for (double s : b) max = std::max(max, std::fabs(s));
  const double gain = max > 0.0 ? peak / max : 0.0;
  SoundClipData clip;
  clip.name = name;
  clip.loop = loop;
  clip.samples.resize(b.size());
  for (size_t i = 0; i < b.size(); ++i) clip.samples[i] = static_cast<float>(b[i] * gain);
  return clip;
}

}  // namespace engine::content::synth
