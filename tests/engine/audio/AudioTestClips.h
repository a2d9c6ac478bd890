#pragma once
// Generated clips shared by the audio tests.
#include <cmath>
#include <vector>

namespace engine::testclips {

/// A mono sine of `seconds` at `hz` and `amplitude`, sampled at `rate`.
inline std::vector<float> Sine(float seconds, int rate, float hz = 440.0f, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(seconds * static_cast<float>(rate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate));
  return s;
}

}  // namespace engine::testclips
