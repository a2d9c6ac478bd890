#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Longest clip decoded into memory: 10 minutes at 48 kHz stereo is ~230 MB of
// floats, far beyond any effect; a larger header is treated as corrupt.
constexpr sf_count_t cMaxFrames = sf_count_t(48000) * 600;

/// For a RIFF/WAVE file, why its data chunk is cut short ("" when whole or not a WAV):
/// libsndfile quietly decodes what is there, which would pass a truncated file as a short clip.
std::string TruncatedWavProblem(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12] = {};
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return {};
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return {};
  std::uintmax_t at = 12;
  // Chunks: 4-byte id, u32 little-endian length, the data padded to an even length.
  for (int chunks = 0; chunks < 64 && at + 8 <= size; ++chunks) {
    unsigned char head[8] = {};
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(head), 8)) return {};
    const std::uintmax_t length = std::uintmax_t(head[4]) | std::uintmax_t(head[5]) << 8 |
                                  std::uintmax_t(head[6]) << 16 | std::uintmax_t(head[7]) << 24;
    if (std::memcmp(head, "data", 4) == 0) {
      if (at + 8 + length > size)
        return Format("audio data is cut short: its chunk announces {0} bytes, {1} follow", length, size - at - 8);
      return {};
    }
    at += 8 + length + (length & 1);
  }
  return {};
}
}  // namespace

std::unique_ptr<AudioClip> LoadAudioFile(const std::filesystem::path& file) {
  // libsndfile reads the path itself: a device or an absurd file is refused first (a missing
  // file is left to sf_open, whose message says so).
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    if (const std::string problem = FileReadProblem(file, cMaxAudioFileBytes); !problem.empty()) {
      Log::Error("{0}: {1}", file.string(), problem);
      return nullptr;
    }
    if (const std::string problem = TruncatedWavProblem(file); !problem.empty()) {
      Log::Error("{0}: {1}", file.string(), problem);
      return nullptr;
    }
  }
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!sf) {
    Log::Error("{0}: cannot read audio file: {1}", file.string(), sf_strerror(nullptr));
    return nullptr;
  }
  std::unique_ptr<AudioClip> clip;
  if (info.frames <= 0 || info.channels <= 0) {
    Log::Error("{0}: audio file has no samples", file.string());
  } else if (info.frames > cMaxFrames) {
    Log::Error("{0}: audio file claims {1} frames, more than the {2} a clip may hold", file.string(),
               static_cast<long long>(info.frames), static_cast<long long>(cMaxFrames));
  } else {
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(sf, samples.data(), info.frames);
    if (read <= 0) {
      Log::Error("{0}: audio data cannot be decoded: {1}", file.string(), sf_strerror(sf));
    } else {
      if (read < info.frames)
        Log::Error("{0}: audio data ends after {1} of {2} frames; keeping what was read", file.string(),
                   static_cast<long long>(read), static_cast<long long>(info.frames));
      samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
      clip = std::make_unique<AudioClip>(file.stem().string(), std::move(samples), info.channels, info.samplerate);
    }
  }
  sf_close(sf);
  return clip;
}

void RegisterAudioAssets(AssetDatabase& assets) {
  auto loader = [](const std::filesystem::path& file, std::string_view) -> std::unique_ptr<Object> {
    return LoadAudioFile(file);
  };
  assets.RegisterLoader(".wav", loader);
  assets.RegisterLoader(".ogg", loader);
}

}  // namespace engine
