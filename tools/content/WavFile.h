#pragma once
/*
 * Writing generated sound clips as WAV files (RIFF, 16-bit PCM, mono), the
 * format the game's audio loader reads. Used by contentgen.
 */
#include <cstdint>
#include <span>
#include <string>

namespace engine::content {

/// Writes `samples` (mono, [-1, 1], clamped) at `sampleRate` Hz to `path`.
/// False with `error` set when the file cannot be written.
bool WriteWav(std::span<const float> samples, int sampleRate, const std::string& path, std::string& error);

/// The 16-bit value a sample is stored as (rounded, clamped).
int16_t WavSample(float sample);

}  // namespace engine::content
