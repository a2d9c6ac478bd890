// wavcheck: peak, clicks and the fundamental over time of a recorded mix.
//   wavcheck FILE.wav [--clicks [--ratio R] [--floor F]] [--pitch MIN_HZ MAX_HZ [--telemetry T.csv --cylinders N]]
// With --telemetry, each 0.1 s line also gives the player's rpm, the firing
// frequency rpm / 60 * cylinders / 2 it should sound at, and the strongest
// frequency within 0.7-1.4 times that (the firing harmonic as heard). The
// YIN f0 may read the crank rotation, half the firing frequency of a four.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/wavcheck/WavAnalysis.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wavcheck FILE.wav [--clicks [--ratio R] [--floor F]] [--pitch MIN MAX [--telemetry CSV --cylinders N]]\n");
    return 2;
  }
  rovan_wav::Wav wav;
  std::string error;
  if (!rovan_wav::ReadWav(argv[1], wav, error)) {
    std::fprintf(stderr, "wavcheck: %s\n", error.c_str());
    return 1;
  }
  bool clicks = false;
  double minHz = 0, maxHz = 0;
  std::string telemetry;
  int cylinders = 4;
  rovan_wav::ClickOptions clickOptions;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--clicks") clicks = true;
    else if (a == "--pitch" && i + 2 < argc) {
      minHz = std::atof(argv[++i]);
      maxHz = std::atof(argv[++i]);
    } else if (a == "--telemetry" && i + 1 < argc) telemetry = argv[++i];
    else if (a == "--cylinders" && i + 1 < argc) cylinders = std::atoi(argv[++i]);
    else if (a == "--ratio" && i + 1 < argc) clickOptions.ratio = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--floor" && i + 1 < argc) clickOptions.floor = static_cast<float>(std::atof(argv[++i]));
  }
  const float peak = rovan_wav::Peak(wav);
  size_t over = 0;
  for (float s : wav.samples) over += std::fabs(s) >= 0.999f;
  std::printf("%s: %.3f s, %d Hz, %d channels; peak %.4f (%.2f dBFS), %zu samples at full scale\n", argv[1],
              static_cast<double>(wav.Frames()) / wav.sampleRate, wav.sampleRate, wav.channels, peak,
              rovan_wav::ToDb(peak), over);
  if (clicks) {
    const auto found = rovan_wav::FindClicks(wav, clickOptions);
    std::printf("clicks: %zu\n", found.size());
    for (const auto& c : found) std::printf("  %.4f s  step %.3f  local rms %.4f\n", c.seconds, c.step, c.localRms);
  }
  if (maxHz > 0) {
    std::vector<std::pair<double, double>> rpm;  // time, rpm
    if (!telemetry.empty()) {
      std::ifstream in(telemetry);
      std::string line;
      std::getline(in, line);
      while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string cell;
        std::vector<double> v;
        while (std::getline(ss, cell, ',')) v.push_back(std::atof(cell.c_str()));
        if (v.size() > 6) rpm.emplace_back(v[0], v[6]);
      }
    }
    const double winSeconds = std::max(0.06, 2.5 / minHz);
    const size_t win = static_cast<size_t>(winSeconds * wav.sampleRate);
    for (double t = 0.0; t + winSeconds < static_cast<double>(wav.Frames()) / wav.sampleRate; t += 0.1) {
      const size_t b = static_cast<size_t>(t * wav.sampleRate);
      const double f = rovan_wav::Fundamental(wav.Mono(b, b + win), wav.sampleRate, minHz, maxHz);
      double r = 0;
      for (const auto& [tt, rr] : rpm)
        if (tt <= t + 0.5 * winSeconds) r = rr;
      const double firing = r / 60.0 * cylinders / 2.0;
      std::printf("%6.2f s  f0 %7.2f Hz", t, f);
      if (!rpm.empty() && firing > 0) {
        const double peak = rovan_wav::StrongestFrequency(wav.Mono(b, b + win), wav.sampleRate, 0.7 * firing, 1.4 * firing);
        std::printf("  rpm %7.1f  firing %7.2f Hz  strongest near it %7.2f Hz  error %+6.1f %%", r, firing, peak,
                    100.0 * (peak / firing - 1.0));
      }
      std::printf("\n");
    }
  }
  return 0;
}
