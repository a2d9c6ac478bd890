// The clips other than the engines' (declared in SoundSynth.h): each is a
// small recipe of filtered noise, damped resonances and tones. Loops take
// the loop-safe helpers of SynthDsp.h; one-shots get a short fade at both
// ends so that they start and stop without a click.
#include <cmath>

#include "tools/content/SoundSynth.h"
#include "tools/content/SynthDsp.h"

namespace engine::content {

namespace {

using namespace synth;
using Kind = Biquad::Kind;

// --- Tyres (2 s loops) ---

/// Rolling on asphalt: road roar around 250 Hz and a faint tread hum.
SoundClipData AsphaltRoll(Rng& rng) {
  const size_t n = Frames(2.0);
  Buffer b = BandNoise(n, rng, Kind::BandPass, 260.0, 0.9, true);
  FilterLoop(b, Biquad(Kind::LowPass, 900.0, 0.7));
  const Buffer hiss = BandNoise(n, rng, Kind::BandPass, 1800.0, 0.8, true);
  Mix(b, hiss, 0.12);
  const SineTable& sin = Sin2Pi();
  for (size_t i = 0; i < n; ++i) {
    // 190 and 380 cycles in 2 s: the tread pattern at about 50 km/h.
    const double t = static_cast<double>(i) / n;
    b[i] += 0.06 * sin(190.0 * t) + 0.03 * sin(380.0 * t + 0.3);
  }
  const Buffer wobble = LoopWobble(n, rng, 1, 6, 3, 0.25);
  for (size_t i = 0; i < n; ++i) b[i] *= wobble[i];
  return Finish("tyre_asphalt_roll", std::move(b), 0.6, true);
}

/// Stones under the tread: many short resonant clicks (events per second)
/// over a low rumble.
Buffer Crunch(size_t n, Rng& rng, int eventsPerSecond, double lo, double hi, double rumble) {
  Buffer b = BandNoise(n, rng, Kind::LowPass, 180.0, 0.7, true);
  Scale(b, rumble);
  const int events = static_cast<int>(eventsPerSecond * static_cast<double>(n) / cSr);
  for (int e = 0; e < events; ++e) {
    const size_t at = static_cast<size_t>(rng.Uniform() * n);
    const double u = rng.Uniform();
    AddPing(b, at, rng.Range(lo, hi), rng.Range(0.002, 0.007), 0.05 + 0.25 * u * u, true);
  }
  return b;
}

SoundClipData GravelRoll(Rng& rng) {
  Buffer b = Crunch(Frames(2.0), rng, 450, 900.0, 4500.0, 0.8);
  return Finish("tyre_gravel_roll", std::move(b), 0.6, true);
}

SoundClipData GravelSkid(Rng& rng) {
  const size_t n = Frames(2.0);
  Buffer b = Crunch(n, rng, 1400, 1200.0, 6000.0, 1.2);
  Mix(b, BandNoise(n, rng, Kind::BandPass, 2500.0, 0.6, true), 0.25);
  return Finish("tyre_gravel_skid", std::move(b), 0.75, true);
}

/// Sand: a soft hiss, grains rather than stones, breathing slowly.
Buffer SandHiss(size_t n, Rng& rng, double centre, double wobbleDepth) {
  Buffer b = BandNoise(n, rng, Kind::HighPass, 1500.0, 0.7, true);
  FilterLoop(b, Biquad(Kind::LowPass, centre, 0.7));
  const Buffer wobble = LoopWobble(n, rng, 2, 9, 4, wobbleDepth);
  for (size_t i = 0; i < n; ++i) b[i] *= wobble[i];
  return b;
}

SoundClipData SandRoll(Rng& rng) {
  Buffer b = SandHiss(Frames(2.0), rng, 5000.0, 0.4);
  return Finish("tyre_sand_roll", std::move(b), 0.45, true);
}

SoundClipData SandSkid(Rng& rng) {
  const size_t n = Frames(2.0);
  Buffer b = SandHiss(n, rng, 7000.0, 0.5);
  Mix(b, BandNoise(n, rng, Kind::LowPass, 220.0, 0.7, true), 0.6);
  return Finish("tyre_sand_skid", std::move(b), 0.7, true);
}

/// Grass: blades swishing past the tyre, a band of noise pulsing a few times a second.
Buffer Swish(size_t n, Rng& rng, double centre, int pulses, double depth) {
  Buffer b = BandNoise(n, rng, Kind::BandPass, centre, 0.6, true);
  const Buffer wobble = LoopWobble(n, rng, pulses, pulses * 2, 5, depth);
  for (size_t i = 0; i < n; ++i) b[i] *= std::max(0.0, wobble[i]);
  return b;
}

SoundClipData GrassRoll(Rng& rng) {
  Buffer b = Swish(Frames(2.0), rng, 900.0, 8, 0.8);
  return Finish("tyre_grass_roll", std::move(b), 0.45, true);
}

SoundClipData GrassSkid(Rng& rng) {
  const size_t n = Frames(2.0);
  Buffer b = Swish(n, rng, 1300.0, 14, 0.9);
  Mix(b, BandNoise(n, rng, Kind::LowPass, 250.0, 0.7, true), 0.5);
  return Finish("tyre_grass_skid", std::move(b), 0.7, true);
}

/// The squeal of a sliding tyre on asphalt: a tone near 800 Hz that wavers
/// (frequency modulation with whole cycles per loop, so the phase returns)
/// with two overtones and a hiss.
SoundClipData AsphaltSkid(Rng& rng) {
  const size_t n = Frames(2.0);
  const SineTable& sin = Sin2Pi();
  Buffer b(n, 0.0);
  const double f0 = 1640.0 * cSr / static_cast<double>(n);  // 820 Hz: 1640 cycles in 2 s
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // 12 and 3 wobbles per loop; their integrals over the loop are zero.
    const double f = f0 * (1.0 + 0.035 * sin(12.0 * t) + 0.02 * sin(3.0 * t + 0.2));
    const double amp = 1.0 + 0.2 * sin(24.0 * t + 0.6);
    b[i] = amp * (sin(phase) + 0.35 * sin(2.0 * phase + 0.1) + 0.12 * sin(3.0 * phase + 0.4));
    phase += f / cSr;
  }
  Mix(b, BandNoise(n, rng, Kind::BandPass, 3000.0, 0.9, true), 0.5);
  return Finish("tyre_asphalt_skid", std::move(b), 0.75, true);
}

// --- Knocks and impacts (one-shots) ---

/// A suspension bump: a falling-pitch thump with a click; the strong one rattles.
SoundClipData Knock(const char* name, double hz, double tau, double click, bool rattle, Rng& rng) {
  Buffer b(Frames(0.12 + 5.0 * tau), 0.0);
  AddThump(b, 0, hz, 0.8, tau, 1.0);
  AddBurst(b, 0, 0.004, click, rng, Biquad(Kind::BandPass, 2500.0, 1.2), false);
  if (rattle) {
    AddPing(b, Frames(0.01), 620.0, 0.04, 0.25, false);
    AddPing(b, Frames(0.018), 1130.0, 0.03, 0.15, false);
  }
  Edges(b, 0.03);
  return Finish(name, std::move(b), 0.9, false);
}

/// A hit on the body panels: a noise strike ringing the panels' modes, and
/// for harder hits a body thump and crumpling metal.
SoundClipData Impact(const char* name, double strength, double seconds, Rng& rng) {
  Buffer b(Frames(seconds), 0.0);
  AddBurst(b, 0, 0.004 + 0.012 * strength, 1.0, rng, Biquad(Kind::LowPass, 2500.0 + 4000.0 * strength, 0.7), false);
  static constexpr double cModes[] = {187.0, 312.0, 468.0, 731.0, 1046.0, 1573.0, 2291.0, 3377.0};
  for (double mode : cModes) {
    const double hz = mode * rng.Range(0.95, 1.05);
    const double tau = (0.05 + 0.25 * strength) * (400.0 / (400.0 + hz)) * 3.0;
    AddPing(b, Frames(0.001), hz, tau, rng.Range(0.1, 0.3) * (0.5 + strength), false);
  }
  if (strength > 0.4) AddThump(b, 0, 48.0, 1.0, 0.06 + 0.12 * strength, 1.5 * strength);
  if (strength > 0.7) {
    // Crumpling: a burst of low crackle over the first 0.3 s.
    for (int k = 0; k < 40; ++k) {
      const size_t at = static_cast<size_t>(rng.Uniform() * rng.Uniform() * Frames(0.3));
      AddBurst(b, at, 0.003, rng.Range(0.1, 0.4), rng, Biquad(Kind::BandPass, rng.Range(400.0, 1500.0), 2.0), false);
    }
  }
  Edges(b, 0.05);
  return Finish(name, std::move(b), 0.9, false);
}

/// Metal sliding along something: a harsh noise band with fast, irregular
/// level changes and two ringing resonances (1.5 s loop).
SoundClipData Scrape(Rng& rng) {
  const size_t n = Frames(1.5);
  Buffer b = BandNoise(n, rng, Kind::BandPass, 2600.0, 1.4, true);
  Mix(b, BandNoise(n, rng, Kind::BandPass, 5200.0, 1.8, true), 0.6);
  Buffer ring = WhiteNoise(n, rng);
  FilterLoop(ring, Biquad(Kind::BandPass, 1240.0, 40.0));
  Mix(b, ring, 2.0);
  Buffer ring2 = WhiteNoise(n, rng);
  FilterLoop(ring2, Biquad(Kind::BandPass, 2930.0, 35.0));
  Mix(b, ring2, 1.5);
  const Buffer jitter = LoopWobble(n, rng, 15, 60, 12, 0.9);
  for (size_t i = 0; i < n; ++i) b[i] *= std::max(0.15, jitter[i]);
  return Finish("scrape", std::move(b), 0.7, true);
}

/// Breaking glass: a crack, then shards tinkling, denser at first.
SoundClipData Glass(const char* name, int shards, double seconds, Rng& rng) {
  Buffer b(Frames(seconds), 0.0);
  AddBurst(b, 0, 0.006, 1.0, rng, Biquad(Kind::HighPass, 1500.0, 0.7), false);
  const size_t span = Frames(seconds * 0.8);
  for (int k = 0; k < shards; ++k) {
    const double u = rng.Uniform();
    const size_t at = Frames(0.005) + static_cast<size_t>(u * u * span);
    const double amp = rng.Range(0.1, 0.5) * (1.0 - 0.7 * u);
    const double hz = rng.Range(3000.0, 10000.0);
    AddPing(b, at, hz, rng.Range(0.004, 0.025), amp, false);
    if (rng.Uniform() < 0.4) AddPing(b, at, hz * rng.Range(1.4, 2.3), rng.Range(0.003, 0.015), 0.5 * amp, false);
  }
  Edges(b, 0.05);
  return Finish(name, std::move(b), 0.85, false);
}

// --- Power train extras ---

/// Turbo whistle (1 s loop): a steady 2.4 kHz tone with a weak octave and
/// a narrow band of air noise around it.
SoundClipData TurboWhistle(Rng& rng) {
  const size_t n = Frames(1.0);
  const SineTable& sin = Sin2Pi();
  Buffer b(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    b[i] = sin(2400.0 * t) + 0.15 * sin(4800.0 * t + 0.25);
  }
  Buffer air = WhiteNoise(n, rng);
  FilterLoop(air, Biquad(Kind::BandPass, 2400.0, 6.0));
  Mix(b, air, 1.5);
  return Finish("turbo_whistle", std::move(b), 0.6, true);
}

/// Blow-off valve: a burst of air whose band sweeps down from 3 kHz.
SoundClipData BlowOff(Rng& rng) {
  const size_t n = Frames(0.7);
  Buffer b(n, 0.0);
  Biquad band(Kind::BandPass, 3000.0, 1.5);
  Biquad air(Kind::HighPass, 4000.0, 0.7);
  const double decay = DetExp(-1.0 / (0.16 * cSr));
  double env = 1.0;
  for (size_t i = 0; i < n; ++i, env *= decay) {
    if (i % 64 == 0) band.Set(Kind::BandPass, 900.0 + 2100.0 * DetExp(-static_cast<double>(i) / (0.15 * cSr)), 1.5);
    const double attack = std::min(1.0, static_cast<double>(i) / Frames(0.008));
    b[i] = attack * env * (band(rng.Signed()) + 0.3 * air(rng.Signed()));
  }
  Edges(b, 0.05);
  return Finish("turbo_blowoff", std::move(b), 0.85, false);
}

/// Boost (1.5 s loop): a rushing hiss over a roar that flutters at 22 Hz.
SoundClipData Boost(Rng& rng) {
  const size_t n = Frames(1.5);
  Buffer b = BandNoise(n, rng, Kind::HighPass, 1500.0, 0.7, true);
  Buffer roar = BandNoise(n, rng, Kind::BandPass, 380.0, 1.0, true);
  const SineTable& sin = Sin2Pi();
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    b[i] = 0.6 * b[i] + roar[i] * (1.0 + 0.5 * sin(33.0 * t));  // 33 flutters in 1.5 s
  }
  return Finish("boost", std::move(b), 0.7, true);
}

/// Wind past the car (3 s loop): low rushing noise and a breathier band, in gusts.
SoundClipData Wind(Rng& rng) {
  const size_t n = Frames(3.0);
  Buffer b = BandNoise(n, rng, Kind::LowPass, 600.0, 0.7, true);
  FilterLoop(b, Biquad(Kind::HighPass, 60.0, 0.7));
  Mix(b, BandNoise(n, rng, Kind::BandPass, 1700.0, 0.7, true), 0.3);
  const Buffer gust = LoopWobble(n, rng, 1, 6, 4, 0.5);
  for (size_t i = 0; i < n; ++i) b[i] *= std::max(0.2, gust[i]);
  return Finish("wind", std::move(b), 0.6, true);
}

/// An exhaust backfire: a sharp crack over a low boom with a rumbling tail.
SoundClipData Backfire(const char* name, double boomHz, double tau, Rng& rng) {
  Buffer b(Frames(0.45), 0.0);
  AddBurst(b, 0, 0.012, 1.0, rng, Biquad(Kind::LowPass, 6000.0, 0.7), false);
  AddThump(b, 0, boomHz, 1.2, tau, 1.4);
  AddBurst(b, Frames(0.005), 0.07, 0.35, rng, Biquad(Kind::LowPass, 400.0, 0.7), false);
  Edges(b, 0.05);
  return Finish(name, std::move(b), 0.9, false);
}

}  // namespace

// --- People ---

/// A pedestrian's cry (0.9 s): a voiced "aah" whose pitch jumps up and falls
/// away, shaped by three formants and a little breath noise. The voice is a
/// band-limited sawtooth (harmonics up to 5 kHz) with a 6 Hz vibrato.
SoundClipData PeopleCry(Rng& rng) {
  const size_t n = Frames(0.9);
  Buffer voice(n, 0.0);
  double phase = 0.0;  // cycles
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / cSr;
    const double rise = std::min(1.0, t / 0.08);
    const double f0 = (330.0 + 330.0 * rise - 260.0 * t) * (1.0 + 0.04 * DetSin(2.0 * cPi * 6.0 * t));
    phase += f0 / cSr;
    phase -= std::floor(phase);
    double v = 0.0;
    for (int k = 1; k * f0 < 5000.0 && k <= 16; ++k) v += DetSin(2.0 * cPi * k * phase) / k;
    voice[i] = v;
  }
  Buffer b(n, 0.0);
  Biquad f1(Kind::BandPass, 850.0, 4.0), f2(Kind::BandPass, 1250.0, 5.0), f3(Kind::BandPass, 2800.0, 7.0);
  Biquad breath(Kind::BandPass, 1800.0, 1.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / cSr;
    const double attack = std::min(1.0, t / 0.04);
    const double release = std::min(1.0, (0.9 - t) / 0.35);
    const double x = voice[i];
    b[i] = attack * release * (f1(x) + 0.7 * f2(x) + 0.3 * f3(x) + 0.08 * breath(rng.Signed()));
  }
  Edges(b, 0.05);
  return Finish("people_cry", std::move(b), 0.9, false);
}

std::vector<SoundClipData> SynthSharedSounds() {
  Rng rng(0x50f7);
  std::vector<SoundClipData> out;
  out.push_back(AsphaltRoll(rng));
  out.push_back(AsphaltSkid(rng));
  out.push_back(GravelRoll(rng));
  out.push_back(GravelSkid(rng));
  out.push_back(SandRoll(rng));
  out.push_back(SandSkid(rng));
  out.push_back(GrassRoll(rng));
  out.push_back(GrassSkid(rng));
  out.push_back(Knock("suspension_low", 75.0, 0.035, 0.3, false, rng));
  out.push_back(Knock("suspension_medium", 62.0, 0.05, 0.45, false, rng));
  out.push_back(Knock("suspension_high", 52.0, 0.07, 0.6, true, rng));
  out.push_back(Impact("impact_light", 0.2, 0.4, rng));
  out.push_back(Impact("impact_medium", 0.55, 0.7, rng));
  out.push_back(Impact("impact_heavy", 0.95, 1.2, rng));
  out.push_back(Scrape(rng));
  out.push_back(Glass("glass_easy", 25, 0.5, rng));
  out.push_back(Glass("glass_medium", 60, 0.8, rng));
  out.push_back(Glass("glass_hard", 120, 1.2, rng));
  out.push_back(TurboWhistle(rng));
  out.push_back(BlowOff(rng));
  out.push_back(Boost(rng));
  out.push_back(Wind(rng));
  out.push_back(Backfire("backfire_1", 70.0, 0.07, rng));
  out.push_back(Backfire("backfire_2", 58.0, 0.09, rng));
  out.push_back(Backfire("backfire_3", 82.0, 0.06, rng));
  out.push_back(PeopleCry(rng));
  return out;
}

}  // namespace engine::content
