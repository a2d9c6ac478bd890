/*
 * Builds a complete WAV image in memory, a 44-byte header followed by the samples, and writes it
 * with one call. Multi-byte numbers are appended low byte first, so the result does not depend on
 * the host's byte order.
 */
#include "tools/content/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine::content {

namespace {

void U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void U32(std::vector<uint8_t>& out, uint32_t v) {
  U16(out, v & 0xffff);
  U16(out, v >> 16);
}

void Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

int16_t WavSample(float sample) {
  // NaN and infinities become silence, since lround has no defined result for them.
  const float s = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
  return static_cast<int16_t>(std::lround(s * 32767.0f));
}

bool WriteWav(std::span<const float> samples, int sampleRate, const std::string& path, std::string& error) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  Tag(out, "RIFF");
  // The RIFF size excludes its own tag and size field: 44 - 8 = 36 header bytes plus data.
  U32(out, 36 + dataBytes);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  U32(out, 16);
  U16(out, 1);  // PCM
  U16(out, 1);  // mono
  U32(out, static_cast<uint32_t>(sampleRate));
  U32(out, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
  U16(out, 2);                                      // bytes per frame
  U16(out, 16);                                     // bits per sample
  Tag(out, "data");
  U32(out, dataBytes);
  for (float s : samples) U16(out, static_cast<uint16_t>(WavSample(s)));

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot open for writing";
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  if (!ok) error = path + ": write failed";
  return ok;
}

}  // namespace engine::content
