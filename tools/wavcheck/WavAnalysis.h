#pragma once
/*
 * Measurements on a recorded mix (a `rovan --audio-out` WAV): peak level,
 * clicks, and the fundamental frequency over time.
 *
 * Clicks. A click is a sample step that does not belong to the sound around
 * it: |x[n] - x[n-1]| above both an absolute floor and `ratio` times the RMS
 * of the steps within `windowSeconds` on either side (the step itself and its
 * neighbours left out). A cut or restarted loop makes a step many times larger
 * than the steps of the tone it interrupts; noise (a skid, wind) has large
 * steps everywhere, so only a step standing out of it counts. Steps closer
 * than `mergeSeconds` count as one click.
 *
 * Fundamental. A YIN estimate (cumulative-mean-normalised difference) over
 * a window: the shortest period whose dip falls below `threshold`, refined
 * by parabolic interpolation; 0 when no period in [1/maxHz, 1/minHz] is
 * periodic enough.
 */
#include <filesystem>
#include <string>
#include <vector>

namespace rovan_wav {

struct Wav {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  ///< Interleaved.
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  /// Channel average of frames [begin, end).
  std::vector<float> Mono(size_t begin = 0, size_t end = SIZE_MAX) const;
};

/// 16-bit PCM WAV; false with a message naming the file and the problem.
bool ReadWav(const std::filesystem::path& file, Wav& out, std::string& error);

float Peak(const Wav& wav);
double ToDb(double linear);

struct ClickOptions {
  float floor = 0.03f;          ///< Smallest step that can be a click.
  float ratio = 8.0f;           ///< Times the local step RMS.
  float windowSeconds = 0.002f;
  float mergeSeconds = 0.005f;
};
struct Click {
  double seconds = 0.0;
  float step = 0.0f;
  float localRms = 0.0f;
};
/// On one channel (0: left) of frames [begin, end).
std::vector<Click> FindClicks(const Wav& wav, const ClickOptions& options = {}, int channel = 0, size_t begin = 0,
                              size_t end = SIZE_MAX);

/// Fundamental (Hz) of `samples` at `sampleRate`; 0 when none.
double Fundamental(const std::vector<float>& samples, int sampleRate, double minHz, double maxHz,
                   double threshold = 0.2);

/// The frequency in [loHz, hiHz] (scanned in steps of stepHz) where
/// `samples` carry the most power (a Hann-windowed single-bin DFT per step):
/// where the engine's firing harmonic sits when it is looked for near the
/// firing frequency of the rpm.
double StrongestFrequency(const std::vector<float>& samples, int sampleRate, double loHz, double hiHz,
                          double stepHz = 0.25);

}  // namespace rovan_wav
