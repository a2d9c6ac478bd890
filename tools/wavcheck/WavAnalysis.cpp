/*
 * Reads a 16-bit PCM WAV into floats and measures its level, clicks and pitch. ReadWav fills the
 * Wav that Peak and FindClicks take whole, with channels interleaved. The two frequency estimators
 * work on a plain mono vector instead, such as one cut out by Mono. Nothing is kept between calls,
 * so measurements can run in any order once a file is read.
 */
#include "tools/wavcheck/WavAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace rovan_wav {

// The end is clamped to the frame count, so the default SIZE_MAX means "to the end"; an empty or
// reversed range gives an empty vector.
std::vector<float> Wav::Mono(size_t begin, size_t end) const {
  end = std::min(end, Frames());
  std::vector<float> out;
  if (begin >= end || channels <= 0) return out;
  out.resize(end - begin);
  for (size_t i = begin; i < end; ++i) {
    float s = 0.0f;
    for (int c = 0; c < channels; ++c) s += samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    out[i - begin] = s / static_cast<float>(channels);
  }
  return out;
}

namespace {
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool ReadWav(const std::filesystem::path& file, Wav& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be opened";
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = file.string() + ": not a RIFF WAVE file";
    return false;
  }
  int bits = 0, format = 0;
  // Clears whatever a reused Wav held. After a failure it may still carry the channels and rate of
  // a fmt chunk, but no samples.
  out = Wav{};
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const uint32_t size = U32(&bytes[pos + 4]);
    const size_t body = pos + 8;
    if (body + size > bytes.size()) {
      error = file.string() + ": chunk at byte " + std::to_string(pos) + " runs past the end of the file";
      return false;
    }
    // The 16 bytes required here cover the last field read, the bit depth at offsets 14 and 15.
    if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
      format = U16(&bytes[body]);
      out.channels = U16(&bytes[body + 2]);
      out.sampleRate = static_cast<int>(U32(&bytes[body + 4]));
      bits = U16(&bytes[body + 14]);
    } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      // A data chunk met before any fmt chunk also ends here, since format is still 0.
      if (format != 1 || bits != 16 || out.channels <= 0) {
        error = file.string() + ": only 16-bit PCM is read (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
      }
      // An odd last byte is dropped. Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to
      // just under 1.0.
      out.samples.resize(size / 2);
      for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(U16(&bytes[body + 2 * i])) / 32768.0f;
      return true;
    }
    // RIFF chunks are padded to an even length, and the pad byte is not counted in size: a 5-byte
    // body advances by 6.
    pos = body + size + (size & 1u);
  }
  error = file.string() + ": no data chunk";
  return false;
}

float Peak(const Wav& wav) {
  float peak = 0.0f;
  for (float s : wav.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Silence has no logarithm, so -200 dB stands in for it.
double ToDb(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -200.0; }

std::vector<Click> FindClicks(const Wav& wav, const ClickOptions& o, int channel, size_t begin, size_t end) {
  std::vector<Click> clicks;
  const size_t frames = std::min(end, wav.Frames());
  if (wav.channels <= 0 || channel >= wav.channels || frames < 2) return clicks;
  const auto at = [&](size_t i) { return wav.samples[i * static_cast<size_t>(wav.channels) + static_cast<size_t>(channel)]; };
  std::vector<float> step(frames, 0.0f);
  for (size_t i = 1; i < frames; ++i) step[i] = std::fabs(at(i) - at(i - 1));
  // Prefix sums of squared steps for the local RMS.
  std::vector<double> sq(frames + 1, 0.0);
  // The sum of squares over steps [a, b) is then sq[b] - sq[a], which keeps the cost per candidate
  // independent of the window length.
  for (size_t i = 0; i < frames; ++i) sq[i + 1] = sq[i] + static_cast<double>(step[i]) * step[i];
  const size_t w = std::max<size_t>(4, static_cast<size_t>(o.windowSeconds * wav.sampleRate));
  const size_t merge = static_cast<size_t>(o.mergeSeconds * wav.sampleRate);
  size_t last = 0;
  bool any = false;
  for (size_t i = std::max<size_t>(begin, 1); i < frames; ++i) {
    if (step[i] < o.floor) continue;
    // With i = 1000 and w = 88 the window is [912, 1089) less [998, 1003), leaving 172 steps. The
    // minimum w of 4 keeps the excluded part inside the window.
    const size_t lo = i > w ? i - w : 0, hi = std::min(frames, i + w + 1);
    const size_t exLo = i > 2 ? i - 2 : 0, exHi = std::min(frames, i + 3);
    const double sum = (sq[exLo] - sq[lo]) + (sq[hi] - sq[exHi]);
    const double n = static_cast<double>((exLo - lo) + (hi - exHi));
    const float rms = n > 0 ? static_cast<float>(std::sqrt(std::max(sum, 0.0) / n)) : 0.0f;
    if (step[i] < o.ratio * rms) continue;
    // Moving last on each merged step lets a long burst chain into one click, which keeps the time
    // and size of its first step, not its largest.
    if (any && i - last < merge) {
      last = i;
      continue;
    }
    clicks.push_back({static_cast<double>(i) / wav.sampleRate, step[i], rms});
    last = i;
    any = true;
  }
  return clicks;
}

double Fundamental(const std::vector<float>& x, int sampleRate, double minHz, double maxHz, double threshold) {
  const int tauMin = std::max(2, static_cast<int>(sampleRate / maxHz));
  const int tauMax = static_cast<int>(sampleRate / minHz) + 1;
  // Leaves room for x[i + tau] at the largest lag, tauMax + 1. The same n terms are summed for
  // every lag, so the differences are comparable.
  const int n = static_cast<int>(x.size()) - tauMax - 1;
  if (n < tauMax) return 0.0;
  std::vector<double> d(static_cast<size_t>(tauMax + 2), 0.0);
  for (int tau = 1; tau <= tauMax + 1; ++tau) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
      const double e = static_cast<double>(x[static_cast<size_t>(i)]) - x[static_cast<size_t>(i + tau)];
      s += e * e;
    }
    d[static_cast<size_t>(tau)] = s;
  }
  // Cumulative mean normalised difference.
  std::vector<double> c(d.size(), 1.0);
  double running = 0.0;
  for (int tau = 1; tau <= tauMax + 1; ++tau) {
    running += d[static_cast<size_t>(tau)];
    // Divides d by its mean over lags 1 to tau. Silence gives 1.0, which is no dip at the default
    // threshold.
    c[static_cast<size_t>(tau)] = running > 0.0 ? d[static_cast<size_t>(tau)] * tau / running : 1.0;
  }
  int best = -1;
  for (int tau = tauMin; tau <= tauMax; ++tau) {
    if (c[static_cast<size_t>(tau)] < threshold) {
      while (tau + 1 <= tauMax && c[static_cast<size_t>(tau + 1)] < c[static_cast<size_t>(tau)]) ++tau;
      best = tau;
      break;
    }
  }
  if (best < 0) return 0.0;
  const double a = c[static_cast<size_t>(best - 1)], b = c[static_cast<size_t>(best)], e = c[static_cast<size_t>(best + 1)];
  const double denom = a - 2.0 * b + e;
  // For a = 0.3, b = 0.1, e = 0.2 the shift is 0.5 * 0.1 / 0.3, about 0.17 of a sample towards the
  // lower side. A nearly flat triple is left unshifted.
  const double shift = std::fabs(denom) > 1e-12 ? 0.5 * (a - e) / denom : 0.0;
  return sampleRate / (best + std::clamp(shift, -0.5, 0.5));
}

double StrongestFrequency(const std::vector<float>& x, int sampleRate, double loHz, double hiHz, double stepHz) {
  const size_t n = x.size();
  if (n < 16 || !(hiHz > loHz) || !(stepHz > 0.0)) return 0.0;
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i) w[i] = x[i] * (0.5 - 0.5 * std::cos(6.283185307179586 * i / (n - 1)));
  double best = -1.0, bestHz = 0.0;
  for (double f = loHz; f <= hiHz; f += stepHz) {
    // Goertzel
    const double k = 2.0 * std::cos(6.283185307179586 * f / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const double s0 = w[i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Starting from -1 means silence yields loHz, not 0; on a tie the lower frequency stays.
    if (power > best) best = power, bestHz = f;
  }
  return bestHz;
}

}  // namespace rovan_wav
