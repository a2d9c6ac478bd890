// The engine synthesiser on its own samples: the firing harmonic at the true
// firing frequency for each cylinder count and order, the burble of a
// cross-plane V8's bank alternation, intake and mechanical noise rising with
// load, exhaust pops after a lift-off in both off-load modes, the darker
// interior, aggressiveness, no click on an rpm jump, and a bad voice mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kits/enginesound/EngineSynth.h"
#include "tools/wavcheck/WavAnalysis.h"

namespace engine::enginesound {
namespace {

constexpr int cRate = 48000;

// Renders in blocks of up to 512 samples with a shorter last one: 0.1 s is 4800 samples, nine full
// blocks and one of 192. The synth keeps its state between calls, so consecutive calls continue
// the same sound.
std::vector<float> Render(EngineSynth& s, float seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * cRate));
  for (size_t i = 0; i < out.size(); i += 512) s.Render(out.data() + i, static_cast<int>(std::min<size_t>(512, out.size() - i)));
  return out;
}

// Returns a synth already running at the given inputs. Its first half second is thrown away, so
// measurements made on the result do not include the start-up.
EngineSynth Steady(const EngineVoice& v, float rpm, bool throttle, float aggressiveness = 0.5f) {
  EngineSynth s;
  s.Configure(v, cRate);
  EngineInputs in;
  in.rpm = rpm;
  in.throttle = throttle;
  in.aggressiveness = aggressiveness;
  s.SetInputs(in);
  Render(s, 0.5f);  // settle the smoothing
  return s;
}

// Correlates the samples with a cosine and a sine at one frequency, which need not fit a whole
// number of periods. The result is not normalised for length, so compare values only between
// buffers of the same size. Needs at least two samples, because the window divides by size - 1.
double Power(const std::vector<float>& x, double hz) {
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    // A Hann window, 0 at both ends and 1 in the middle. It keeps strong harmonics from leaking
    // into the weak frequencies measured between them.
    const double w = 0.5 - 0.5 * std::cos(6.283185307179586 * i / (x.size() - 1));
    re += w * x[i] * std::cos(6.283185307179586 * hz * i / cRate);
    im += w * x[i] * std::sin(6.283185307179586 * hz * i / cRate);
  }
  return re * re + im * im;
}

// Order and banks left out are stored as empty lists, replacing whatever the voice held by
// default.
EngineVoice Voice(int cylinders, std::vector<int> order = {}, std::vector<int> banks = {}) {
  EngineVoice v;
  v.cylinders = cylinders;
  v.firingOrder = std::move(order);
  v.banks = std::move(banks);
  return v;
}

// Cross-plane V8: cylinders 1, 3, 5, 7 on the left bank, the even ones on the right.
const std::vector<int> cCrossPlaneOrder = {1, 8, 4, 3, 6, 5, 7, 2};
// Indexed by cylinder number less one, not by firing position. Read through the order above, the
// banks fire left, right, right, left, right, left, left, right; this uneven pattern is what the
// burble test listens for.
const std::vector<int> cCrossPlaneBanks = {0, 1, 0, 1, 0, 1, 0, 1};

TEST(EngineSynth, TheFiringHarmonicIsAtTheTrueFiringFrequency) {
  struct Case {
    const char* engine;
    EngineVoice voice;
  };
  const Case cases[] = {{"inline four", Voice(4)},
                        {"inline six", Voice(6)},
                        {"cross-plane V8", Voice(8, cCrossPlaneOrder, cCrossPlaneBanks)},
                        {"three", Voice(3)}};
  for (const Case& c : cases) {
    for (float rpm : {800.0f, 2000.0f, 4000.0f, 6500.0f}) {
      EngineSynth s = Steady(c.voice, rpm, true);
      const std::vector<float> x = Render(s, 0.25f);
      // In a four-stroke engine a cylinder fires once in two turns: four cylinders at 800 rpm give
      // 26.7 Hz, eight at 6500 rpm give 433.3 Hz.
      const double firing = rpm / 60.0 * c.voice.cylinders / 2.0;
      // The band from 0.7 to 1.4 times the expected frequency leaves out the half order below and
      // the second harmonic above, either of which could be stronger.
      const double heard = rovan_wav::StrongestFrequency(x, cRate, 0.7 * firing, 1.4 * firing, 0.1);
      std::printf("%-15s %5.0f rpm: firing %7.2f Hz, strongest %7.2f Hz (%+.2f %%)\n", c.engine, rpm, firing, heard,
                  100.0 * (heard / firing - 1.0));
      EXPECT_NEAR(heard / firing, 1.0, 0.02) << c.engine << " at " << rpm << " rpm";
    }
  }
}

TEST(EngineSynth, ACrossPlaneV8BurblesBetweenItsFiringHarmonics) {
  // The share of power at the crank orders between the firing harmonics
  // (multiples of firing / 8 that are not multiples of firing / 2).
  auto burble = [](const EngineVoice& v) {
    EngineSynth s = Steady(v, 1500.0f, true);
    // Over half a second the window's main lobe reaches 4 Hz to either side, well inside the 12.5
    // Hz spacing of the orders compared below.
    const std::vector<float> x = Render(s, 0.5f);
    const double firing = 1500.0 / 60.0 * 4.0;
    double between = 0.0, on = 0.0;
    // Firing is at 100 Hz, so k steps through 12.5 Hz to 300 Hz. Multiples of 50 Hz (k = 4, 8,
    // ...) add to on, the other 18 to between; the conditional yields the variable itself, so +=
    // writes to the chosen one.
    for (int k = 1; k <= 24; ++k) (k % 4 == 0 ? on : between) += Power(x, k * firing / 8.0);
    return between / on;
  };
  const double crossPlane = burble(Voice(8, cCrossPlaneOrder, cCrossPlaneBanks));
  // The control case: same cylinders and order without the bank split, so the difference comes
  // from the banks alone.
  const double inlineEight = burble(Voice(8, cCrossPlaneOrder));
  std::printf("power between firing harmonics: cross-plane V8 %.4f, the same order on one bank %.4f\n", crossPlane,
              inlineEight);
  EXPECT_GT(crossPlane, 3.0 * inlineEight);
}

TEST(EngineSynth, LoadAggressivenessAndTheCabinShapeTheSound) {
  // At 4000 rpm a four fires at 133.3 Hz. Noise: the power between the firing
  // harmonics from 2 to 4 kHz, where only intake and mechanical noise lie.
  // Harmonics: firing harmonics 6-12 over the firing harmonic.
  const double firing = 4000.0 / 60.0 * 2.0;
  auto render = [](const EngineVoice& v, bool throttle, float aggr) {
    EngineSynth s = Steady(v, 4000.0f, throttle, aggr);
    return Render(s, 0.3f);
  };
  auto noise = [&](const std::vector<float>& x) {
    double p = 0.0;
    // The half steps put the probes midway between harmonics, from 15.5 * 133.3 = 2067 Hz to 29.5
    // * 133.3 = 3933 Hz.
    for (int k = 15; k < 30; ++k) p += Power(x, (k + 0.5) * firing);
    return p;
  };
  auto harmonics = [&](const std::vector<float>& x) {
    double p = 0.0;
    for (int k = 6; k <= 12; ++k) p += Power(x, k * firing);
    // Dividing by the firing harmonic makes this a measure of brightness that a plain change of
    // volume leaves alone.
    return p / Power(x, firing);
  };
  const EngineVoice ext = Voice(4);
  EngineVoice in = ext;
  in.interior = true;
  struct Case {
    const char* what;
    double more, less, ratio;
  };
  // Each row changes one setting and holds the others, so more and less differ for a single
  // reason.
  const Case cases[] = {
      {"load brings intake and mechanical noise", noise(render(ext, true, 0.5f)), noise(render(ext, false, 0.5f)), 2.0},
      {"aggressiveness sharpens the pulses", harmonics(render(ext, true, 1.0f)), harmonics(render(ext, true, 0.0f)), 1.5},
      {"outside is brighter than in the cabin", harmonics(render(ext, true, 0.5f)), harmonics(render(in, true, 0.5f)), 3.0},
  };
  for (const Case& c : cases) {
    std::printf("%s: %.4g vs %.4g\n", c.what, c.more, c.less);
    EXPECT_GT(c.more, c.ratio * c.less) << c.what;
  }
}

TEST(EngineSynth, LiftingOffAtHighRevsPopsInTheExhaustInBothModes) {
  struct Case {
    const char* what;
    OffloadMode mode;
    float rpm;
    bool lift;
    bool pops;
  };
  const Case cases[] = {
      {"prerecorded, lift-off at 6000", OffloadMode::Prerecorded, 6000.0f, true, true},
      {"simulated, lift-off at 6000", OffloadMode::Simulated, 6000.0f, true, true},
      {"on the throttle", OffloadMode::Prerecorded, 6000.0f, false, false},
      {"lift-off at 2000", OffloadMode::Simulated, 2000.0f, true, false},
  };
  std::vector<float> last;
  for (const Case& c : cases) {
    EngineVoice v = Voice(4);
    // A new synth per case starts the pop counter afresh.
    EngineSynth s;
    s.Configure(v, cRate);
    EngineInputs in;
    in.rpm = c.rpm;
    in.throttle = true;
    in.aggressiveness = 0.8f;
    in.offload = c.mode;
    s.SetInputs(in);
    // Half a second on the throttle comes first, so that releasing it below is a real change of
    // load.
    Render(s, 0.5f);
    in.throttle = !c.lift;
    s.SetInputs(in);
    const std::vector<float> after = Render(s, 1.5f);
    EXPECT_EQ(s.Pops() > 0, c.pops) << c.what << ": " << s.Pops() << " pops";
    for (float x : after) ASSERT_LE(std::fabs(x), 1.0f) << c.what;
    // Compares with the previous row's samples, so the prerecorded case must stay directly before
    // the simulated one at the same revs.
    if (c.mode == OffloadMode::Simulated && c.pops) EXPECT_NE(after, last) << "the two modes sound different";
    last = after;
  }
}

TEST(EngineSynth, AnRpmJumpBetweenFramesDoesNotClick) {
  EngineSynth s = Steady(Voice(4), 1000.0f, true);
  std::vector<float> x = Render(s, 0.1f);
  EngineInputs in;
  in.rpm = 6500.0f;
  in.throttle = true;
  s.SetInputs(in);
  const std::vector<float> more = Render(s, 0.2f);
  // Both parts are joined before the analysis so that the seam, where the jump happens, is
  // searched too.
  x.insert(x.end(), more.begin(), more.end());
  rovan_wav::Wav wav;
  wav.sampleRate = cRate;
  wav.channels = 1;
  wav.samples = x;
  EXPECT_TRUE(rovan_wav::FindClicks(wav).empty());
  // A four fires rpm / 30 times a second: 216.7 Hz at 6500 rpm, so at least 195 Hz is required.
  EXPECT_GT(s.FiringHz(), 0.9 * 6500.0 / 30.0) << "the speed got there within 0.2 s";
}

TEST(EngineSynth, ABadVoiceOrInputIsMendedAndStillSounds) {
  struct Case {
    const char* what;
    EngineVoice voice;
  };
  const Case cases[] = {{"no cylinders", Voice(0)},
                        {"a cylinder twice in the order", Voice(4, {1, 1, 2, 3})},
                        {"a third bank", Voice(4, {}, {0, 1, 2, 0})},
                        {"no resonance", [] {
                           EngineVoice v = Voice(4);
                           v.exhaustHz = std::nanf("");
                           return v;
                         }()}};
  for (const Case& c : cases) {
    EngineSynth s;
    // False reports that the voice had to be mended; the synth is still configured and must sound
    // below.
    EXPECT_FALSE(s.Configure(c.voice, cRate)) << c.what;
    EngineInputs in;
    in.rpm = 3000.0f;
    in.throttle = true;
    s.SetInputs(in);
    const std::vector<float> x = Render(s, 0.3f);
    double sum = 0.0;
    for (float v : x) sum += v * v;
    EXPECT_GT(sum / x.size(), 1e-4) << c.what;
  }
  // Bad inputs go to a synth that is already running, since a NaN that entered its smoothed state
  // would persist in later samples.
  EngineSynth s = Steady(Voice(4), 3000.0f, true);
  EngineInputs in;
  in.rpm = std::nanf("");
  in.maxRpm = -1.0f;
  in.aggressiveness = INFINITY;
  s.SetInputs(in);
  for (float v : Render(s, 0.1f)) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace engine::enginesound
