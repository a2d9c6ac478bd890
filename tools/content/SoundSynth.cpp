#include "tools/content/SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "tools/content/DetMath.h"
#include "tools/content/SynthDsp.h"

namespace engine::content {

namespace {

using namespace synth;

// --- Engines ---

/// Level of crank order m (m x rotation frequency) of an engine: firing
/// orders (multiples of cylinders / 2) carry the note, the others a little
/// unevenness; a low-pass roll-off whose corner rises with load; an exhaust
/// resonance; nothing above 7 kHz.
double OrderLevel(int m, double rotationHz, int cylinders, double load) {
  const int perTurn = std::max(1, cylinders / 2);
  const double h = static_cast<double>(m) / perTurn;  // firing harmonic number
  const double corner = 1.5 + 5.0 * load;
  double a = 1.0 / (1.0 + (h / corner) * (h / corner));
  if (m % perTurn != 0) a *= 0.10 + 0.12 * load;
  const double f = m * rotationHz;
  const double resonance = 200.0 + 150.0 * load;
  const double d = (f - resonance) / (0.6 * resonance);
  a *= 1.0 + (0.8 + load) * DetExp(-d * d);
  if (f > 3000.0) a *= DetExp(-(f - 3000.0) / 1500.0);
  return f < 7000.0 ? a : 0.0;
}

struct Order {
  int m;
  double level, phase;
};

/// The orders worth computing: below 7 kHz and at least 1/500 (-54 dB) of
/// the strongest; the weaker upper orders are inaudible beside the firing
/// orders and cost most of the time.
std::vector<Order> EngineOrders(double rotationHz, int cylinders, double load, Rng& rng) {
  std::vector<Order> all;
  double strongest = 0.0;
  for (int m = 1; m * rotationHz < 7000.0 && m <= 160; ++m) {
    const double a = OrderLevel(m, rotationHz, cylinders, load);
    all.push_back({m, a, rng.Uniform()});
    strongest = std::max(strongest, a);
  }
  std::vector<Order> orders;
  for (const Order& o : all)
    if (o.level >= strongest / 500.0) orders.push_back(o);
  return orders;
}

/// Firing pulse 0..1 for a firing phase (cycles): a raised cosine to the third power.
double FiringPulse(double firingCycles) {
  const double c = 0.5 + 0.5 * Sin2Pi()(firingCycles + 0.25);
  return c * c * c;
}

/// An engine at a varying speed: rotation(t) in Hz per sample, level(t) 0..1.
Buffer EngineSweep(const std::vector<double>& rotation, const std::vector<double>& level, int cylinders, double load,
                   Rng& rng) {
  const size_t n = rotation.size();
  Buffer out(n, 0.0);
  const SineTable& sin = Sin2Pi();
  // Orders fixed at the sweep's mean speed; ones that would pass 7 kHz fade.
  double mean = 0.0;
  for (double r : rotation) mean += r;
  mean /= std::max<size_t>(n, 1);
  const std::vector<Order> orders = EngineOrders(std::max(mean, 5.0), cylinders, load, rng);
  Buffer noise = BandNoise(n, rng, Biquad::Kind::BandPass, 900.0, 0.7, false);
  const int perTurn = std::max(1, cylinders / 2);
  double turns = 0.0;
  for (size_t i = 0; i < n; ++i) {
    turns += rotation[i] / cSr;
    if (level[i] == 0.0) {
      out[i] = 0.0;
      continue;
    }
    double s = 0.0;
    for (const Order& o : orders) {
      if (o.m * rotation[i] > 7000.0) continue;
      s += o.level * sin(o.phase + o.m * turns);
    }
    s += (0.15 + 0.2 * load) * noise[i] * FiringPulse(turns * perTurn);
    out[i] = s * level[i];
  }
  return out;
}

}  // namespace

float EngineLoopRpm(float minRpm, float maxRpm) {
  const float lo = std::max(minRpm, 1.0f), hi = std::max(maxRpm, lo);
  return std::max(std::sqrt(lo * hi), hi / 2.9f);
}

SoundClipData SynthEngineLoop(const std::string& name, const EngineToneParams& p) {
  Rng rng(p.seed);
  const double rotation0 = p.rpm / 60.0;
  // Whole crank turns in the loop, so every order has whole cycles; the
  // length is fitted to them, so the loop turns at the asked speed (to a
  // part in 10^5) and a pitch computed from that speed is exact.
  const size_t n0 = Frames(p.seconds);
  const long long turns = std::max<long long>(1, std::llround(rotation0 * n0 / cSr));
  const size_t n = static_cast<size_t>(std::max<long long>(1, std::llround(static_cast<double>(turns) * cSr / rotation0)));
  const double rotation = static_cast<double>(turns) * cSr / static_cast<double>(n);
  const double load = std::clamp(static_cast<double>(p.load), 0.0, 1.0);
  const std::vector<Order> orders = EngineOrders(rotation, p.cylinders, load, rng);
  const int perTurn = std::max(1, p.cylinders / 2);
  const SineTable& sin = Sin2Pi();

  Buffer tone(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    // Exact rational phase: (turns x i / n) turns after i samples.
    const double t = static_cast<double>((static_cast<long long>(i) * turns) % static_cast<long long>(n)) / n;
    double s = 0.0;
    for (const Order& o : orders) s += o.level * sin(o.phase + o.m * t);
    tone[i] = s;
  }
  // Combustion noise, pulsing with the firing, and a slight cycle-to-cycle wobble.
  Buffer noise = BandNoise(n, rng, Biquad::Kind::BandPass, 700.0 + 900.0 * load, 0.8, true);
  const double toneRms = [&] {
    double sum = 0.0;
    for (double s : tone) sum += s * s;
    return std::sqrt(sum / std::max<size_t>(n, 1));
  }();
  double noiseSum = 0.0;
  for (double s : noise) noiseSum += s * s;
  const double noiseRms = std::sqrt(noiseSum / std::max<size_t>(n, 1));
  const double noiseGain = noiseRms > 0.0 ? (0.10 + 0.15 * load) * toneRms / noiseRms : 0.0;
  const Buffer wobble = LoopWobble(n, rng, 3, 11, 4, 0.06);
  // No two combustions are alike: each firing of the loop gets its own
  // strength (+-7 %, less under load, where the mixture burns evenly),
  // blended smoothly into the next. The loop holds a whole number of
  // firings, so the last blends into the first.
  const long long firings = turns * perTurn;
  std::vector<double> strength(static_cast<size_t>(firings));
  for (double& g : strength) g = 1.0 + (0.14 - 0.08 * load) * (rng.Uniform() - 0.5);
  for (size_t i = 0; i < n; ++i) {
    const long long pos = static_cast<long long>(i) * firings;  // firings x n after i samples
    const double firing = static_cast<double>(pos % static_cast<long long>(n)) / n;
    const size_t k = static_cast<size_t>(pos / static_cast<long long>(n));
    const double blend = firing * firing * (3.0 - 2.0 * firing);
    const double g = strength[k] + (strength[(k + 1) % strength.size()] - strength[k]) * blend;
    tone[i] = g * (tone[i] + noiseGain * 2.0 * noise[i] * FiringPulse(firing)) * wobble[i];
  }
  return Finish(name, std::move(tone), 0.7, true);
}

SoundClipData SynthEngineStart(const std::string& name, int cylinders, float idleRpm, uint32_t seed) {
  Rng rng(seed);
  const size_t n = Frames(1.5);
  const size_t crankEnd = Frames(0.6);
  std::vector<double> rotation(n), level(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / cSr;
    double rpm;
    if (i < crankEnd) {
      rpm = 0.0;
    } else {
      // Catches, flares to twice idle in 0.25 s, settles back to idle.
      const double u = t - 0.6;
      const double flare = u < 0.25 ? u / 0.25 : DetExp(-(u - 0.25) / 0.2);
      rpm = 300.0 + (idleRpm - 300.0) * std::min(1.0, u / 0.25) + idleRpm * flare;
    }
    rotation[i] = rpm / 60.0;
    const double in = std::clamp((t - 0.58) / 0.05, 0.0, 1.0);
    const double out = std::clamp((1.5 - t) / 0.3, 0.0, 1.0);
    level[i] = in * out;
  }
  Buffer b = EngineSweep(rotation, level, cylinders, 0.6, rng);
  // Starter motor: a geared whine with compression pulses at cranking speed (~250 rpm).
  const SineTable& sin = Sin2Pi();
  const double crankHz = 250.0 / 60.0 * std::max(1, cylinders / 2);
  Biquad hiss(Biquad::Kind::BandPass, 2500.0, 1.0);
  for (size_t i = 0; i < std::min(n, crankEnd + Frames(0.05)); ++i) {
    const double t = static_cast<double>(i) / cSr;
    const double env = std::min(1.0, t / 0.03) * std::clamp((0.65 - t) / 0.05, 0.0, 1.0);
    const double pulse = 0.55 + 0.45 * sin(crankHz * t);
    b[i] += 0.6 * env * pulse * (sin(185.0 * t) + 0.4 * sin(370.0 * t) + 0.15 * sin(1110.0 * t) + 0.3 * hiss(rng.Signed()));
  }
  Edges(b, 0.05);
  return Finish(name, std::move(b), 0.8, false);
}

SoundClipData SynthEngineStop(const std::string& name, int cylinders, float idleRpm, uint32_t seed) {
  Rng rng(seed);
  const size_t n = Frames(1.0);
  std::vector<double> rotation(n), level(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / cSr;
    const double u = std::clamp(1.0 - t / 0.7, 0.0, 1.0);
    rotation[i] = idleRpm * u * std::sqrt(u) / 60.0;
    level[i] = std::sqrt(u) * std::min(1.0, t / 0.01);
  }
  Buffer b = EngineSweep(rotation, level, cylinders, 0.3, rng);
  // The engine rocks back on its mounts as it stops.
  AddThump(b, Frames(0.68), 38.0, 0.5, 0.09, 0.8);
  Edges(b, 0.05);
  return Finish(name, std::move(b), 0.8, false);
}

std::vector<SoundClipData> SynthEngineSet(const EngineSoundFamily& family) {
  // The three recordings differ in load, not in speed (see EngineLoopRpm):
  // the higher bands are made at more load, as a car at high revs mostly pulls.
  struct Band {
    const char* suffix;
    float load;
  };
  static constexpr Band cBands[] = {{"low", 0.25f}, {"medium", 0.55f}, {"high", 0.85f}};
  std::vector<SoundClipData> out;
  uint32_t seed = family.seed * 16u;
  for (const Band& band : cBands) {
    EngineToneParams p;
    p.cylinders = family.cylinders;
    p.rpm = EngineLoopRpm(family.minRpm, family.maxRpm);
    p.load = band.load;
    p.seed = ++seed;
    out.push_back(SynthEngineLoop("engine_" + family.name + "_" + band.suffix, p));
  }
  out.push_back(SynthEngineStart("engine_" + family.name + "_start", family.cylinders, family.minRpm * 1.1f, ++seed));
  out.push_back(SynthEngineStop("engine_" + family.name + "_stop", family.cylinders, family.minRpm * 1.1f, ++seed));
  return out;
}

float Rms(const std::vector<float>& samples, size_t begin, size_t end) {
  end = std::min(end, samples.size());
  if (begin >= end) return 0.0f;
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

}  // namespace engine::content
