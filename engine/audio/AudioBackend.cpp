/*
 * Chooses the sound backend once per call: the environment override first, then an OpenAL device,
 * then the null backend, so the caller gets a usable object in each case.
 */
#include "engine/audio/AudioBackend.h"

#include <cstdlib>
#include <string_view>

#include "engine/audio/null/NullAudioBackend.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioBackend> CreateDefaultAudioBackend(const char* deviceName) {
  const char* forced = std::getenv("ROVAN_AUDIO");
  // Only the exact text "null" forces the null backend; other values are ignored.
  if (forced && std::string_view(forced) == "null") {
    Log::Info("Audio: null backend (ROVAN_AUDIO=null)");
    return std::make_unique<NullAudioBackend>();
  }
  if (auto openal = OpenAlBackend::OpenDevice(deviceName)) {
    Log::Info("Audio: OpenAL device \"{0}\" with {1} voices", openal->DeviceName(), openal->VoiceCount());
    return openal;
  }
  Log::Info("Audio: no sound device could be opened; using the null backend");
  return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
