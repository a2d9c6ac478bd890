// The synthesised clips: loops join without a click, engine loops carry
// their firing harmonic and brighten with load, one-shots start and end
// quietly and decay, the set is deterministic, and the WAV files read back
// through the game's audio loader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "tools/content/SoundSynth.h"
#include "tools/content/WavFile.h"

namespace engine::content {
namespace {

/// Power of the component at hz (Goertzel over the whole clip), normalised by length.
double PowerAt(const std::vector<float>& x, double hz) {
  const double w = 2.0 * 3.14159265358979323846 * hz / cSampleRate;
  const double c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1, s1 = s0;
  }
  const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
  return p / (static_cast<double>(x.size()) * x.size());
}

/// The largest first and second differences inside a clip, and those across
/// the loop's seam (last sample to first).
struct Seam {
  double largest, wrap, largest2, wrap2;
};
Seam SeamOf(const std::vector<float>& x) {
  const size_t n = x.size();
  Seam s{0.0, std::fabs(x[0] - x[n - 1]), 0.0, std::fabs(x[0] - 2.0 * x[n - 1] + x[n - 2])};
  for (size_t i = 2; i < n; ++i) {
    s.largest = std::max(s.largest, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    s.largest2 = std::max(s.largest2, std::fabs(static_cast<double>(x[i]) - 2.0 * x[i - 1] + x[i - 2]));
  }
  return s;
}

const std::vector<SoundClipData>& AllClips() {
  static const std::vector<SoundClipData> clips = [] {
    std::vector<SoundClipData> all = SynthSharedSounds();
    for (const EngineSoundFamily& e : {EngineSoundFamily{"four", 4, 800.0f, 7000.0f, 1},
                                     EngineSoundFamily{"eight", 8, 750.0f, 5200.0f, 3}}) {
      for (SoundClipData& c : SynthEngineSet(e)) all.push_back(std::move(c));
    }
    return all;
  }();
  return clips;
}

TEST(SoundSynth, EveryClipIsInRangeAndLoopsJoinLikeAnyOtherSample) {
  int loops = 0;
  for (const SoundClipData& clip : AllClips()) {
    ASSERT_FALSE(clip.samples.empty()) << clip.name;
    float peak = 0.0f;
    for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0f) << clip.name;
    EXPECT_GT(Rms(clip.samples), 0.03f) << clip.name << " is (nearly) silent";
    if (!clip.loop) continue;
    ++loops;
    // The seam is an ordinary step: its first and second differences are no
    // larger than the clip's own largest (a click is a step far beyond them).
    const Seam s = SeamOf(clip.samples);
    EXPECT_LE(s.wrap, s.largest) << clip.name;
    EXPECT_LE(s.wrap2, s.largest2) << clip.name;
  }
  EXPECT_GE(loops, 15);
}

TEST(SoundSynth, OneShotsStartAndEndQuietlyAndDecay) {
  for (const SoundClipData& clip : AllClips()) {
    if (clip.loop || clip.name.find("start") != std::string::npos) continue;  // the start clip builds up
    const size_t n = clip.samples.size(), q = n / 4;
    EXPECT_LT(std::fabs(clip.samples.front()), 0.01f) << clip.name;
    EXPECT_LT(std::fabs(clip.samples.back()), 0.01f) << clip.name;
    EXPECT_GT(Rms(clip.samples, 0, q), 3.0f * Rms(clip.samples, n - q, n)) << clip.name << " does not decay";
  }
}

// A four-cylinder at 3 000 rpm turns at 50 Hz and fires at 100 Hz: the
// firing harmonic stands far above the spectrum between the crank orders
// and above the weak odd orders, and more load moves energy into the upper
// harmonics.
TEST(SoundSynth, EngineLoopsCarryTheFiringHarmonicAndBrightenWithLoad) {
  EngineToneParams p;
  p.cylinders = 4;
  p.rpm = 3000.0f;
  p.load = 0.1f;
  const SoundClipData light = SynthEngineLoop("light", p);
  p.load = 0.9f;
  const SoundClipData heavy = SynthEngineLoop("heavy", p);
  const double firing = 100.0;
  for (const SoundClipData* c : {&light, &heavy}) {
    EXPECT_GT(PowerAt(c->samples, firing), 50.0 * PowerAt(c->samples, 1.25 * firing)) << c->name << ": between orders";
    EXPECT_GT(PowerAt(c->samples, firing), 5.0 * PowerAt(c->samples, 0.5 * firing)) << c->name << ": odd crank order";
  }
  auto brightness = [&](const SoundClipData& c) {
    double upper = 0.0;
    for (int h = 6; h <= 12; ++h) upper += PowerAt(c.samples, h * firing);
    return upper / PowerAt(c.samples, firing);
  };
  std::printf("upper harmonics 6-12 over the firing harmonic: load 0.1 %.3f, load 0.9 %.3f\n", brightness(light),
              brightness(heavy));
  EXPECT_GT(brightness(heavy), 3.0 * brightness(light));
}

// Played at the car's pitch lerp(MinRPM / R, MaxRPM / R, r) for the
// recording speed R, the loop's firing harmonic is the engine's firing
// frequency at every rpm of the range, within 5 % (the measured table is printed).
TEST(SoundSynth, EngineLoopsPlayedAtTheCarsPitchFireAtTheTrueFrequencyAcrossTheRange) {
  struct Engine {
    int cylinders;
    float minRpm, maxRpm;
  };
  for (const Engine& e : {Engine{4, 800.0f, 7000.0f}, Engine{8, 750.0f, 5200.0f}, Engine{6, 900.0f, 8500.0f}}) {
    const float loopRpm = EngineLoopRpm(e.minRpm, e.maxRpm);
    EXPECT_LE(e.maxRpm / loopRpm, 2.9f + 1e-4f) << "within the sources' pitch range";
    EngineToneParams p;
    p.cylinders = e.cylinders;
    p.rpm = loopRpm;
    p.load = 0.5f;
    const SoundClipData loop = SynthEngineLoop("loop", p);
    const double clipFiring = loopRpm / 60.0 * e.cylinders / 2.0;
    // The loop's own firing harmonic: the strongest bin near the nominal one.
    double best = 0.0, bestHz = 0.0;
    for (double f = 0.9 * clipFiring; f <= 1.1 * clipFiring; f += 0.05) {
      const double power = PowerAt(loop.samples, f);
      if (power > best) best = power, bestHz = f;
    }
    EXPECT_NEAR(bestHz / clipFiring, 1.0, 0.002) << e.cylinders << " cylinders";
    const float minPitch = e.minRpm / loopRpm, maxPitch = e.maxRpm / loopRpm;
    std::printf("%d cylinders, %.0f-%.0f rpm, loops at %.0f rpm:\n", e.cylinders, e.minRpm, e.maxRpm, loopRpm);
    for (float r : {0.0f, 0.002f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
      const float rpm = e.minRpm + (e.maxRpm - e.minRpm) * r;
      const float pitch = minPitch + (maxPitch - minPitch) * r;
      const double heard = bestHz * pitch, firing = rpm / 60.0 * e.cylinders / 2.0;
      std::printf("  %6.0f rpm  firing %7.2f Hz  heard %7.2f Hz  %+.2f %%\n", rpm, firing, heard, 100.0 * (heard / firing - 1.0));
      EXPECT_NEAR(heard / firing, 1.0, 0.05) << rpm << " rpm";
    }
  }
}

TEST(SoundSynth, TheSameParametersGiveTheSameSamples) {
  const std::vector<SoundClipData> again = SynthSharedSounds();
  const std::vector<SoundClipData>& first = AllClips();
  ASSERT_LE(again.size(), first.size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, first[i].name);
    EXPECT_TRUE(again[i].samples == first[i].samples) << again[i].name;
  }
}

TEST(SoundSynth, WavFilesReadBackThroughTheAudioLoader) {
  const SoundClipData& clip = AllClips().front();
  const auto path = std::filesystem::temp_directory_path() / "rovan_synth_test.wav";
  std::string error;
  ASSERT_TRUE(WriteWav(clip.samples, cSampleRate, path.string(), error)) << error;
  const std::unique_ptr<AudioClip> loaded = LoadAudioFile(path);
  std::filesystem::remove(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Channels(), 1);
  EXPECT_EQ(loaded->Frequency(), cSampleRate);
  ASSERT_EQ(loaded->Frames(), clip.samples.size());
  for (size_t i = 0; i < clip.samples.size(); i += 97)
    ASSERT_NEAR(loaded->Samples()[i], clip.samples[i], 1.0f / 16000.0f) << "sample " << i;
  EXPECT_FALSE(WriteWav(clip.samples, cSampleRate, "/nonexistent-dir/x.wav", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace engine::content
