#pragma once
/*
 * The game's sound clips, synthesised: engine loops per rpm band, engine
 * start and stop, turbo whistle and blow-off, boost, wind, backfires, tyre
 * rolling and skidding per ground, suspension knocks, impacts, scraping and
 * breaking glass, and a pedestrian's cry. contentgen writes them as WAV files into
 * generated/sounds/; the car templates reference them there.
 *
 * Every clip is mono at cSampleRate, samples in [-1, 1]. The output depends
 * only on the parameters and seeds: the maths uses +, -, *, /, sqrt and the
 * generators' own sine (DetMath.h) and exponential, so the bits are the same
 * on every machine.
 *
 * Loops are exactly periodic over their length: every tone has a whole
 * number of cycles in the loop, noise is filtered around the loop (the
 * filters start from the state the loop's own tail leaves), and events that
 * run past the end wrap to the start. Playing a loop back to back therefore
 * has no seam: the step from the last sample to the first is an ordinary
 * sample-to-sample step.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace engine::content {

inline constexpr int cSampleRate = 44100;  // Hz

struct SoundClipData {
  std::string name;            ///< File stem: generated/sounds/NAME.wav.
  std::vector<float> samples;  ///< Mono, [-1, 1].
  bool loop = false;           ///< Made to repeat seamlessly.

  float Seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(cSampleRate); }
};

/// One engine recording: a harmonic series on the crankshaft's rotation with
/// the firing orders strong, brightened by load, an exhaust resonance and a
/// little combustion noise pulsing with the firing.
struct EngineToneParams {
  int cylinders = 4;     ///< Even; a four-stroke fires cylinders / 2 times per turn.
  float rpm = 3000.0f;   ///< Crankshaft speed the clip is made at.
  float load = 0.5f;     ///< 0 (coasting) .. 1 (full throttle): upper harmonics and noise grow with it.
  float seconds = 2.0f;  ///< Loop length (rounded to whole crank turns).
  uint32_t seed = 1;
};

/// An engine family: its recordings and start/stop sounds, named
/// "engine_NAME_low|medium|high", "engine_NAME_start", "engine_NAME_stop".
struct EngineSoundFamily {
  std::string name;
  int cylinders = 4;
  float minRpm = 800.0f;   ///< The car's MinRPM and MaxRPM: the recordings' rpm follow from them.
  float maxRpm = 7000.0f;
  uint32_t seed = 1;
};

/// The engine speed every recording of an engine is made at. The car plays
/// its loops at pitch lerp(MinEnginePitch, MaxEnginePitch, r) with r linear in
/// rpm, and the firing frequency is linear in rpm through 0, so one
/// recording speed R with MinEnginePitch = MinRPM / R and MaxEnginePitch =
/// MaxRPM / R makes the note the true firing frequency at every rpm (and so
/// does the run-down with the engine off, pitch MinEnginePitch x rpm / MinRPM).
/// R is the geometric middle of the range, raised where needed so the top
/// pitch stays within 2.9 (sources play up to 3).
float EngineLoopRpm(float minRpm, float maxRpm);

SoundClipData SynthEngineLoop(const std::string& name, const EngineToneParams& params);
SoundClipData SynthEngineStart(const std::string& name, int cylinders, float idleRpm, uint32_t seed);
SoundClipData SynthEngineStop(const std::string& name, int cylinders, float idleRpm, uint32_t seed);
/// The three band loops and the start and stop clips of one engine.
std::vector<SoundClipData> SynthEngineSet(const EngineSoundFamily& family);

/// Every other clip of the game (tyres, knocks, impacts, scraping, glass,
/// turbo, blow-off, boost, wind, backfires): "tyre_GROUND_roll" and
/// "tyre_GROUND_skid" for asphalt, gravel, sand and grass;
/// "suspension_low|medium|high"; "impact_light|medium|heavy"; "scrape";
/// "glass_easy|medium|hard"; "turbo_whistle", "turbo_blowoff", "boost",
/// "wind"; "backfire_1" .. "backfire_3".
std::vector<SoundClipData> SynthSharedSounds();

/// Root-mean-square level of a span of samples.
float Rms(const std::vector<float>& samples, size_t begin = 0, size_t end = SIZE_MAX);

}  // namespace engine::content
